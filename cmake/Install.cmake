# SPDX-License-Identifier: MIT
# What cmake --install puts where. The program lives beside its background in
# lib/tamberlow, and bin holds a link to it, through which it still finds its own
# folder. A package keeps the background among the files its users change
# instead, in TAMBERLOW_BACKGROUND_DIR, with a link to it there. With them come
# the files a desktop expects of a program.
set(TAMBERLOW_BACKGROUND_DIR "" CACHE PATH
    "An absolute folder to install back.jpg in, linked from the program's folder (empty: the program's folder)")
set(programDir lib/tamberlow)

install(TARGETS tamberlow RUNTIME DESTINATION ${programDir})
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(CREATE_LINK ../${programDir}/tamberlow \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/tamberlow\" SYMBOLIC)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/tamberlow -> ../${programDir}/tamberlow\")
")

if(TAMBERLOW_BACKGROUND_DIR)
    if(NOT IS_ABSOLUTE "${TAMBERLOW_BACKGROUND_DIR}")
        message(FATAL_ERROR "TAMBERLOW_BACKGROUND_DIR must be an absolute folder, not ${TAMBERLOW_BACKGROUND_DIR}")
    endif()
    set(layout linked)
    set(backgroundFile ${TAMBERLOW_BACKGROUND_DIR}/back.jpg)
    install(FILES assets/back.jpg DESTINATION ${TAMBERLOW_BACKGROUND_DIR})
    install(CODE "
        set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${programDir}\")
        file(MAKE_DIRECTORY \"\${folder}\")
        file(CREATE_LINK ${backgroundFile} \"\${folder}/back.jpg\" SYMBOLIC)
        message(STATUS \"Installing: \${folder}/back.jpg -> ${backgroundFile}\")
    ")
else()
    set(layout beside)
    set(backgroundFile @prefix@/${programDir}/back.jpg)
    install(FILES assets/back.jpg DESTINATION ${programDir})
endif()

# The manual page and the metainfo say where the background is: their lines
# marked [linked] are for a background in TAMBERLOW_BACKGROUND_DIR, those marked
# [beside] for one beside the program. They name the places under the prefix of
# the install itself: configured here with @prefix@ left in, they are finished as
# they are installed.
set(prefix @prefix@)
set(programFolder @prefix@/${programDir})
foreach(file IN ITEMS tamberlow.1 org.tamberlow.tamberlow.metainfo.xml)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS assets/${file}.in)
    file(READ assets/${file}.in text)
    foreach(other IN ITEMS linked beside)
        if(NOT other STREQUAL layout)
            string(REGEX REPLACE "\n\\[${other}\\] [^\n]*" "" text "${text}")
        endif()
    endforeach()
    string(REPLACE "\n[${layout}] " "\n" text "${text}")
    file(CONFIGURE OUTPUT ${file}.in CONTENT "${text}" @ONLY)
endforeach()
install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    foreach(file IN ITEMS share/man/man1/tamberlow.1 share/metainfo/org.tamberlow.tamberlow.metainfo.xml)
        cmake_path(GET file FILENAME name)
        message(STATUS \"Installing: \$ENV{DESTDIR}\${prefix}/\${file}\")
        configure_file(${CMAKE_CURRENT_BINARY_DIR}/\${name}.in \"\$ENV{DESTDIR}\${prefix}/\${file}\" @ONLY)
    endforeach()
")

install(FILES assets/tamberlow.desktop DESTINATION share/applications)
foreach(size IN LISTS iconSizes)
    install(FILES assets/Icon${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME tamberlow.png)
endforeach()
