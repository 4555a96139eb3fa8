# SPDX-License-Identifier: MIT
# Cross-compiles for Windows with Debian's mingw-w64, for the processor the including
# file names in TAMBERLOW_MINGW_TRIPLET: the posix thread model, which GoogleTest
# needs, and every program linked -static, so that none needs a DLL beside it (the
# build itself runs the tests' programs, to list their tests).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${TAMBERLOW_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMBERLOW_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMBERLOW_MINGW_TRIPLET}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_FIND_ROOT_PATH /usr/${TAMBERLOW_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The library mode is left to the build: pkg-config's libjpeg lies outside the root,
# and is found only where it is BOTH.

# Wine runs what the build runs, quiet about what it has not implemented so that a
# program's output is its own, in the prefix WINEPREFIX names or else in one of the
# build's own, made for this processor.
if(DEFINED ENV{WINEPREFIX})
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all wine)
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEARCH=${TAMBERLOW_WINEARCH}
        WINEDEBUG=-all wine)
endif()
