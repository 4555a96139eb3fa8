// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

namespace tamberlow {

// The Exif block of a JPEG: the data of an APP1 segment (what follows its length)
// that starts "Exif\0\0", a TIFF structure after it.

// Whether the data of an APP1 segment is an Exif block.
[[nodiscard]] bool IsExifBlock(std::span<const std::uint8_t> app1);

// The orientation tag (0x0112) of IFD0 in an Exif block: 1 to 8, as Exif numbers
// them (1 upright, 6 to be turned a quarter clockwise, ...), stored as one SHORT,
// LONG or SLONG. 1 when there is none, it is of another type or count, or the
// block is broken in any way. Never reads outside exif.
[[nodiscard]] int ExifOrientation(std::span<const std::uint8_t> exif);

} // namespace tamberlow
