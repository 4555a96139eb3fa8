// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace tamberlow {

// The head of a JPEG read without libjpeg: the marker segments from SOI up to the
// first start of scan, and the Exif orientation among them.

// One marker segment: its code (the byte after 0xFF) and its bytes, from the
// 0xFF through the end of its length-counted data.
struct JpegSegment {
    std::uint8_t marker = 0;
    std::span<const std::uint8_t> bytes;
};

// How the walk ended: at the first SOS, at an EOI before any scan, because the
// data ran out, or at something libjpeg refuses (a bad length, a second SOI).
enum class JpegHeaderEnd { StartOfScan, EndOfImage, Truncated, Malformed };

// Walks the segments as libjpeg does, skipping stray bytes and fill bytes between
// them, calling visit for each segment up to and including the first SOS.
// Never reads outside jpeg; data that does not start with SOI is Malformed.
JpegHeaderEnd WalkJpegHeader(
    std::span<const std::uint8_t> jpeg, const std::function<void(const JpegSegment&)>& visit);

// The orientation tag (0x0112) of IFD0 in the first Exif APP1 segment: 1 to 8, as
// Exif numbers them (1 upright, 6 to be turned a quarter clockwise, ...), stored
// as one SHORT, LONG or SLONG. 1 when there is none, it is of another type or
// count, or the Exif block is broken in any way.
[[nodiscard]] int ExifOrientation(std::span<const std::uint8_t> jpeg);

} // namespace tamberlow
