// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tamberlow {

// The orientation that the data of an APP1 segment (what follows its length)
// gives when it is an Exif block: "Exif\0\0", then a TIFF structure whose IFD0
// may hold the orientation tag (0x0112). It is 1 to 8, as Exif numbers them (1
// upright, 6 to be turned a quarter clockwise, ...), stored as one SHORT, LONG or
// SLONG; 1 when there is none, it is of another type or count, or the block is
// broken in any way. None when the data is no Exif block. Never reads outside app1.
[[nodiscard]] std::optional<int> ExifOrientation(std::span<const std::uint8_t> app1);

} // namespace tamberlow
