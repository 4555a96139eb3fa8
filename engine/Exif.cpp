// SPDX-License-Identifier: MIT
#include "engine/Exif.h"

#include <algorithm>
#include <array>

namespace tamberlow {

namespace {

    constexpr std::uint8_t MarkerStart = 0xFF;
    constexpr std::uint8_t StartOfImage = 0xD8;
    constexpr std::uint8_t EndOfImage = 0xD9;
    constexpr std::uint8_t StartOfScan = 0xDA;
    constexpr std::uint8_t App1 = 0xE1;
    constexpr std::uint16_t OrientationTag = 0x0112;
    constexpr std::uint16_t TypeShort = 3;
    constexpr std::uint16_t TypeLong = 4;
    constexpr std::uint16_t TypeSignedLong = 9;

    // Markers that stand alone, without a length: TEM and the restart markers.
    bool IsStandalone(std::uint8_t marker)
    {
        return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
    }

    // The orientation in a TIFF structure, as an Exif APP1 segment holds after "Exif\0\0".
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

JpegHeaderEnd WalkJpegHeader(
    std::span<const std::uint8_t> jpeg, const std::function<void(const JpegSegment&)>& visit)
{
    if (jpeg.size() < 2 || jpeg[0] != MarkerStart || jpeg[1] != StartOfImage)
        return JpegHeaderEnd::Malformed;
    visit({ StartOfImage, jpeg.first(2) });
    std::size_t at = 2;
    for (;;) {
        // As libjpeg's next_marker: skip stray bytes up to a 0xFF, then fill bytes,
        // and take 0xFF 0x00 for stray data too.
        std::uint8_t marker = 0;
        while (marker == 0) {
            while (at < jpeg.size() && jpeg[at] != MarkerStart)
                ++at;
            while (at < jpeg.size() && jpeg[at] == MarkerStart)
                ++at;
            if (at == jpeg.size())
                return JpegHeaderEnd::Truncated;
            marker = jpeg[at++];
        }
        std::size_t start = at - 2;
        if (marker == EndOfImage)
            return JpegHeaderEnd::EndOfImage;
        if (marker == StartOfImage)
            return JpegHeaderEnd::Malformed;
        if (IsStandalone(marker)) {
            visit({ marker, jpeg.subspan(start, 2) });
            continue;
        }
        if (jpeg.size() - at < 2)
            return JpegHeaderEnd::Truncated;
        std::size_t length = std::size_t(jpeg[at]) << 8 | jpeg[at + 1];
        if (length < 2)
            return JpegHeaderEnd::Malformed;
        if (length > jpeg.size() - at)
            return JpegHeaderEnd::Truncated;
        at += length;
        visit({ marker, jpeg.subspan(start, at - start) });
        if (marker == StartOfScan)
            return JpegHeaderEnd::StartOfScan;
    }
}

int ExifOrientation(std::span<const std::uint8_t> jpeg)
{
    constexpr std::array<std::uint8_t, 6> ExifSignature { 'E', 'x', 'i', 'f', 0, 0 };
    constexpr std::size_t SignatureStart = 4;

    int orientation = 1;
    bool seen = false;
    WalkJpegHeader(jpeg, [&](const JpegSegment& segment) {
        if (seen || segment.marker != App1 || segment.bytes.size() < SignatureStart + ExifSignature.size())
            return;
        std::span<const std::uint8_t> payload = segment.bytes.subspan(SignatureStart);
        if (!std::equal(ExifSignature.begin(), ExifSignature.end(), payload.begin()))
            return;
        seen = true;
        orientation = TiffOrientation(payload.subspan(ExifSignature.size()));
    });
    return orientation;
}

} // namespace tamberlow
