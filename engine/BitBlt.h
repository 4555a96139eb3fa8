// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Surface.h"

#include <cstdint>

namespace tamberlow {

// A drawing handle names the surface a blit reads or writes.
using HDC = Surface*;

// Raster-operation codes, with their published values. Bits 16 to 23 hold the
// operation's truth table over pattern 0xF0, source 0xCC and destination 0xAA.
// windows.h defines the same names as macros of the same values: these constants
// take their place wherever this header comes after it.
#undef BLACKNESS
#undef NOTSRCERASE
#undef NOTSRCCOPY
#undef SRCERASE
#undef DSTINVERT
#undef SRCINVERT
#undef SRCAND
#undef MERGEPAINT
#undef SRCCOPY
#undef SRCPAINT
#undef WHITENESS
inline constexpr std::uint32_t BLACKNESS = 0x00000042;
inline constexpr std::uint32_t NOTSRCERASE = 0x001100A6;
inline constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
inline constexpr std::uint32_t SRCERASE = 0x00440328;
inline constexpr std::uint32_t DSTINVERT = 0x00550009;
inline constexpr std::uint32_t SRCINVERT = 0x00660046;
inline constexpr std::uint32_t SRCAND = 0x008800C6;
inline constexpr std::uint32_t MERGEPAINT = 0x00BB0226;
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
inline constexpr std::uint32_t SRCPAINT = 0x00EE0086;
inline constexpr std::uint32_t WHITENESS = 0x00FF0062;

// Copies the width x height rectangle at (sourceX, sourceY) of source onto the
// rectangle at (x, y) of destination, combining each source pixel S with the
// destination pixel D bit by bit as rasterOperation says.
//
// Every operation of S and D alone is drawn (the 16 whose truth table ignores the
// pattern, named or not); one that needs a brush draws nothing and returns 0, as
// does a null handle. The rectangle is clipped to both surfaces: only pixels whose
// source and destination both exist are drawn. A source that is also the
// destination reads as it was before the blit. Returns nonzero otherwise.
//
// The three colour bytes of each pixel are GDI's, bit for bit. The fourth byte is
// kept 0xFF, so that a surface stays opaque RGB that a window shows as it is,
// where GDI combines it as it does the others: from opaque pixels it gives 0x00 for
// the eight operations whose result is 0 where S and D are both 1 (SRCINVERT,
// SRCERASE, NOTSRCCOPY, BLACKNESS and the others). The program's pair, MERGEPAINT
// then SRCAND, keeps it 0xFF in GDI too.
int BitBlt(HDC destination, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    HDC source, std::int32_t sourceX, std::int32_t sourceY, std::uint32_t rasterOperation);

} // namespace tamberlow
