// SPDX-License-Identifier: MIT
#pragma once

#include "JpegFiles.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace tamberlow::test {

// Exif blocks as writers store them.

inline constexpr std::uint16_t TypeByte = 1;
inline constexpr std::uint16_t TypeShort = 3;
inline constexpr std::uint16_t TypeLong = 4;
inline constexpr std::uint16_t TypeRational = 5;
inline constexpr std::uint16_t TypeSignedLong = 9;

// The orientation entry as a writer stores it: its type, count and value.
struct OrientationEntry {
    std::uint16_t type = TypeShort;
    std::uint32_t count = 1;
    std::uint32_t value = 1;
};

// An APP1 segment holding an Exif TIFF block, big- or little-endian, whose IFD0
// has an image-width entry and then the orientation; change() may spoil the block.
// A single value fills its field from the left, 32-bit types the whole field.
inline Bytes ExifSegment(
    bool littleEndian, OrientationEntry orientation, const std::function<void(Bytes&)>& change = {})
{
    Bytes tiff;
    auto put = [&](std::uint32_t value, int size) {
        for (int index = 0; index < size; ++index) {
            int shift = 8 * (littleEndian ? index : size - 1 - index);
            tiff.push_back(std::uint8_t(value >> shift));
        }
    };
    tiff.push_back(littleEndian ? 'I' : 'M');
    tiff.push_back(littleEndian ? 'I' : 'M');
    put(42, 2);
    put(8, 4); // IFD0 right after the header
    put(2, 2);
    put(0x0100, 2), put(TypeShort, 2), put(1, 4), put(37, 2), put(0, 2);
    put(0x0112, 2), put(orientation.type, 2), put(orientation.count, 4);
    if (orientation.type == TypeLong || orientation.type == TypeSignedLong)
        put(orientation.value, 4);
    else
        put(orientation.value, 2), put(0, 2);
    put(0, 4); // no IFD1
    if (change)
        change(tiff);
    const Bytes start { 0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0 };
    Bytes segment(start.size() + tiff.size());
    std::copy(tiff.begin(), tiff.end(), std::copy(start.begin(), start.end(), segment.begin()));
    PutBigEndian16(segment, 2, unsigned(segment.size() - 2));
    return segment;
}

} // namespace tamberlow::test
