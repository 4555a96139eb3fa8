# SPDX-License-Identifier: MIT
# cmake -DSOURCE_DIR=web -DENGINE=tamberlow-engine.js -DPAGE_DIR=out -DFONT=FormFont.woff2
#       -DDEFINITIONS=definitions.json -P MakePage.cmake
# Writes the page into PAGE_DIR: index.html with the windows' definitions and the
# page's module script inside it, since browsers load no module script from a
# file, the engine's script, and the style sheet with the font inside it.

# Puts content in place of the tag, which the text must hold.
function(fill variable file tag content)
    string(FIND "${${variable}}" "${tag}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${file} has no ${tag}")
    endif()
    string(REPLACE "${tag}" "${content}" filled "${${variable}}")
    set(${variable} "${filled}" PARENT_SCOPE)
endfunction()

file(READ ${SOURCE_DIR}/index.html page)
file(READ ${SOURCE_DIR}/tamberlow.js script)
fill(page index.html "<script type=\"module\" src=\"tamberlow.js\"></script>"
    "<script type=\"module\">\n${script}</script>")
file(READ ${DEFINITIONS} definitions)
fill(page index.html "<script id=\"definitions\" type=\"application/json\"></script>"
    "<script id=\"definitions\" type=\"application/json\">${definitions}</script>")
file(MAKE_DIRECTORY ${PAGE_DIR})
file(WRITE ${PAGE_DIR}/index.html "${page}")
file(COPY_FILE ${ENGINE} ${PAGE_DIR}/tamberlow-engine.js)
file(READ ${SOURCE_DIR}/tamberlow.css style)
execute_process(COMMAND base64 -w0 ${FONT} OUTPUT_VARIABLE font COMMAND_ERROR_IS_FATAL ANY)
fill(style tamberlow.css "url(\"FormFont.woff2\")" "url(\"data:font/woff2;base64,${font}\")")
file(WRITE ${PAGE_DIR}/tamberlow.css "${style}")
