// SPDX-License-Identifier: MIT
#pragma once

#include "ReferencePictures.h"
#include "engine/Error.h"
#include "engine/PictureLoader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tamberlow::test {

// The test JPEGs of tests/data/jpeg, and the byte surgery the tests do on them.

using Bytes = std::vector<std::uint8_t>;

inline const std::string JpegFolder = std::string(TAMBERLOW_TEST_DATA) + "/jpeg/";

// Overwrites the two bytes at the given place, which must both exist, high byte first as JPEG
// stores lengths and sizes: 46 becomes 00 2E. Bits above the lowest 16 are dropped.
inline void PutBigEndian16(Bytes& bytes, std::size_t at, unsigned value)
{
    bytes[at] = std::uint8_t(value >> 8);
    bytes[at + 1] = std::uint8_t(value);
}

// SOI is the first two bytes, so jpeg must have at least those. The segment is inserted as it is,
// marker and length included.
inline Bytes WithSegmentAfterSoi(const Bytes& jpeg, const Bytes& segment)
{
    Bytes result(jpeg.size() + segment.size());
    auto at = std::copy(jpeg.begin(), jpeg.begin() + 2, result.begin());
    std::copy(jpeg.begin() + 2, jpeg.end(), std::copy(segment.begin(), segment.end(), at));
    return result;
}

// Compares byte pairs without walking the segments, so the same pair inside a segment's data would
// be found too. The result is the place of the 0xFF.
inline std::size_t FindMarker(const Bytes& jpeg, std::uint8_t marker)
{
    for (std::size_t at = 0; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == marker)
            return at;
    ADD_FAILURE() << "no marker " << int(marker);
    // 0 is also a valid place, so only the recorded failure tells that the marker is absent.
    return 0;
}

// The reason DecodePicture gives for bytes, or "no error".
inline std::string DecodeError(const Bytes& bytes, std::int64_t physicalMemory = PhysicalMemoryBytes())
{
    // Only Error becomes text; another exception leaves this function and fails the test.
    try {
        (void)DecodePicture(bytes, physicalMemory);
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

// A test JPEG of each kind the loader decodes, and the pixels djpeg writes for it.
struct GoodJpeg {
    const char* name;
    const char* reference;
};

// The greyscale reference is a .pgm, so a reference's name cannot be had for every row by changing
// the extension to .ppm.
inline const GoodJpeg GoodJpegs[] = {
    { "baseline.jpg", "baseline.ppm" },
    { "progressive.jpg", "progressive.ppm" },
    { "greyscale.jpg", "greyscale.pgm" },
    { "cmyk.jpg", "cmyk.ppm" },
    { "ycck.jpg", "ycck.ppm" },
    { "sampled-4x2.jpg", "sampled-4x2.ppm" },
    { "sampled-3x1.jpg", "sampled-3x1.ppm" },
    { "chroma-2x1-and-1x2.jpg", "chroma-2x1-and-1x2.ppm" },
    { "luma-below-chroma.jpg", "luma-below-chroma.ppm" },
    { "rgb-one-plane-subsampled.jpg", "rgb-one-plane-subsampled.ppm" },
    { "arithmetic.jpg", "arithmetic.ppm" },
    { "arithmetic-progressive.jpg", "arithmetic-progressive.ppm" },
    { "progressive-4x2.jpg", "progressive-4x2.ppm" },
    { "non-interleaved.jpg", "non-interleaved.ppm" },
    { "restarts.jpg", "restarts.ppm" },
};

} // namespace tamberlow::test
