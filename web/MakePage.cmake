# SPDX-License-Identifier: MIT
# cmake -DSOURCE_DIR=web -DENGINE=tamberlow-engine.js -DPAGE_DIR=out -P MakePage.cmake
# Writes the page into PAGE_DIR: index.html with the page's module script inside
# it, since browsers load no module script from a file, the engine's script and
# the style sheet.
file(READ ${SOURCE_DIR}/index.html page)
file(READ ${SOURCE_DIR}/tamberlow.js script)
set(moduleTag "<script type=\"module\" src=\"tamberlow.js\"></script>")
string(FIND "${page}" "${moduleTag}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${SOURCE_DIR}/index.html has no ${moduleTag}")
endif()
string(REPLACE "${moduleTag}" "<script type=\"module\">\n${script}</script>" page "${page}")
file(MAKE_DIRECTORY ${PAGE_DIR})
file(WRITE ${PAGE_DIR}/index.html "${page}")
file(COPY_FILE ${ENGINE} ${PAGE_DIR}/tamberlow-engine.js)
file(COPY_FILE ${SOURCE_DIR}/tamberlow.css ${PAGE_DIR}/tamberlow.css)
