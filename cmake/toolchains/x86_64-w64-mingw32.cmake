# SPDX-License-Identifier: MIT
# 64-bit Windows.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TAMBERLOW_MINGW_TRIPLET x86_64-w64-mingw32)
set(TAMBERLOW_WINEARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
