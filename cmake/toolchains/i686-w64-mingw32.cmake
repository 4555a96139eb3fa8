# SPDX-License-Identifier: MIT
# 32-bit Windows, with SSE2, which every processor that runs today's Windows has.
# Its arithmetic is done in SSE2 too, not in the x87 unit, whose wider registers
# would round the clock that seeds the stamps' places otherwise than every other
# build does. And without SSE2, vector types passed by value change the calling
# convention, which g++ warns of.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TAMBERLOW_MINGW_TRIPLET i686-w64-mingw32)
set(TAMBERLOW_WINEARCH win32)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
