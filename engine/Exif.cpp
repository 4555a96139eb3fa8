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
            int value = u16(entry + 8);
            bool valid = u16(entry + 2) == TypeShort && u32(entry + 4) == 1 && value >= 1 && value <= 8;
            return valid ? value : 1;
        }
        return 1;
    }

} // namespace

JpegHeaderWalk WalkJpegHeader(
    std::span<const std::uint8_t> jpeg, const std::function<void(const JpegSegment&)>& visit)
{
    JpegHeaderWalk walk;
    if (jpeg.size() < 2 || jpeg[0] != MarkerStart || jpeg[1] != StartOfImage) {
        walk.end = JpegHeaderEnd::Malformed;
        return walk;
    }
    visit({ StartOfImage, jpeg.first(2) });
    std::size_t at = 2;
    for (;;) {
        // As libjpeg's next_marker: skip stray bytes up to a 0xFF, then fill bytes,
        // and take 0xFF 0x00 for stray data too.
        std::uint8_t marker = 0;
        while (marker == 0) {
            while (at < jpeg.size() && jpeg[at] != MarkerStart) {
                ++at;
                walk.strayBytes = true;
            }
            while (at < jpeg.size() && jpeg[at] == MarkerStart)
                ++at;
            if (at == jpeg.size())
                return walk;
            marker = jpeg[at++];
            if (marker == 0)
                walk.strayBytes = true;
        }
        std::size_t start = at - 2;
        if (marker == EndOfImage) {
            walk.end = JpegHeaderEnd::EndOfImage;
            return walk;
        }
        if (marker == StartOfImage) {
            walk.end = JpegHeaderEnd::Malformed;
            return walk;
        }
        if (IsStandalone(marker)) {
            visit({ marker, jpeg.subspan(start, 2) });
            continue;
        }
        if (jpeg.size() - at < 2)
            return walk;
        std::size_t length = std::size_t(jpeg[at]) << 8 | jpeg[at + 1];
        if (length < 2) {
            walk.end = JpegHeaderEnd::Malformed;
            return walk;
        }
        if (length > jpeg.size() - at)
            return walk;
        at += length;
        visit({ marker, jpeg.subspan(start, at - start) });
        if (marker == StartOfScan) {
            walk.end = JpegHeaderEnd::StartOfScan;
            walk.scanData = at;
            return walk;
        }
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
