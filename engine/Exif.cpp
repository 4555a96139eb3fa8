// SPDX-License-Identifier: MIT
#include "engine/Exif.h"

#include <algorithm>
#include <array>

namespace tamberlow {

namespace {

    constexpr std::array<std::uint8_t, 6> ExifSignature { 'E', 'x', 'i', 'f', 0, 0 };
    constexpr std::uint16_t OrientationTag = 0x0112;
    constexpr std::uint16_t TypeShort = 3;
    constexpr std::uint16_t TypeLong = 4;
    constexpr std::uint16_t TypeSignedLong = 9;

    // The orientation in the TIFF structure that follows the Exif signature.
    // Reads only IFD0 and stops at the first entry that does not fit, so no offset
    // can send it round in circles.
    int TiffOrientation(std::span<const std::uint8_t> tiff)
    {
        if (tiff.size() < 8)
            return 1;
        bool littleEndian = tiff[0] == 'I' && tiff[1] == 'I';
        if (!littleEndian && !(tiff[0] == 'M' && tiff[1] == 'M'))
            return 1;
        auto u16 = [&](std::size_t at) {
            return littleEndian ? std::uint16_t(tiff[at] | tiff[at + 1] << 8)
                                : std::uint16_t(tiff[at] << 8 | tiff[at + 1]);
        };
        auto u32 = [&](std::size_t at) {
            return littleEndian ? std::uint32_t(u16(at) | std::uint32_t(u16(at + 2)) << 16)
                                : std::uint32_t(std::uint32_t(u16(at)) << 16 | u16(at + 2));
        };
        if (u16(2) != 42)
            return 1;
        std::size_t directory = u32(4);
        if (directory > tiff.size() || tiff.size() - directory < 2)
            return 1;
        std::size_t entryCount = u16(directory);
        for (std::size_t index = 0; index < entryCount; ++index) {
            std::size_t entry = directory + 2 + index * 12;
            if (tiff.size() - entry < 12)
                return 1;
            if (u16(entry) != OrientationTag)
                continue;
            // The standard's type is SHORT; some writers use a 32-bit type, which
            // other readers honour too. A single value sits in the entry itself.
            std::uint16_t type = u16(entry + 2);
            std::uint32_t value = 0;
            if (type == TypeShort)
                value = u16(entry + 8);
            else if (type == TypeLong || type == TypeSignedLong)
                value = u32(entry + 8);
            bool valid = u32(entry + 4) == 1 && value >= 1 && value <= 8;
            return valid ? int(value) : 1;
        }
        return 1;
    }

} // namespace

std::optional<int> ExifOrientation(std::span<const std::uint8_t> app1)
{
    if (app1.size() < ExifSignature.size()
        || !std::equal(ExifSignature.begin(), ExifSignature.end(), app1.begin()))
        return std::nullopt;
    return TiffOrientation(app1.subspan(ExifSignature.size()));
}

} // namespace tamberlow
