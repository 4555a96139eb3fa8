// SPDX-License-Identifier: MIT
#include "engine/Orientation.h"

#include "ExifSegments.h"
#include "JpegFiles.h"
#include "ReferencePictures.h"
#include "engine/OrientationKernels.h"
#include "engine/PictureLoader.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

using namespace tamberlow;
using namespace tamberlow::test;

namespace {

// Pixels with varied bits in every channel, different for each position.
Image Pattern(int width, int height)
{
    Image image { width, height, {} };
    std::uint32_t state = 12345;
    for (int index = 0; index < width * height; ++index) {
        state = state * 1664525u + 1013904223u;
        image.pixels.push_back(0xFF000000u | state >> 8);
    }
    return image;
}

// The stored rows of stored written as a decoder writes them, from the top, in
// batches of the counts given in turn.
Surface WrittenUpright(const Image& stored, int orientation, const std::vector<int>& batches)
{
    UprightRows upright(stored.width, stored.height, orientation);
    for (std::size_t batch = 0, first = 0; int(first) < stored.height; ++batch) {
        int count = std::min(batches[batch % batches.size()], stored.height - int(first));
        std::span<Pixel* const> rows = upright.Rows(int(first), count);
        for (std::size_t row = 0; row < std::size_t(count); ++row)
            std::copy_n(stored.pixels.begin() + std::ptrdiff_t((first + row) * std::size_t(stored.width)),
                stored.width, rows[row]);
        upright.PlaceRows();
        first += std::size_t(count);
    }
    return upright.Take();
}

// Runs each test once with each build of the loops that turn squares over this
// build has, and leaves the widest in use.
class OrientationKernels : public testing::TestWithParam<TransposeKernels> {
protected:
    void SetUp() override
    {
        if (!UseTransposeKernels(GetParam()))
            GTEST_SKIP() << "this build has no such kernels";
    }
    void TearDown() override { UseTransposeKernels(WidestTransposeKernels()); }
};

INSTANTIATE_TEST_SUITE_P(Kernels, OrientationKernels,
    testing::Values(TransposeKernels::Portable, TransposeKernels::Vectors),
    [](const testing::TestParamInfo<TransposeKernels>& info) {
        return info.param == TransposeKernels::Vectors ? "Vectors" : "Portable";
    });

} // namespace

// Sides of whole squares of 4 x 4 pixels, with columns or rows left over and
// smaller than a square, and batches of the decoder's size and of odd ones.
TEST_P(OrientationKernels, PlacesEveryStoredPixelWhereItsOrientationSays)
{
    struct Size {
        int width, height;
    };
    const Size sizes[] = { { 1, 1 }, { 3, 2 }, { 4, 4 }, { 8, 16 }, { 13, 21 }, { 37, 23 }, { 16, 41 } };
    const std::vector<int> batchings[] = { { UprightRows::BatchRows }, { 7, 4, 1, 13, 3 } };
    for (Size size : sizes)
        for (const std::vector<int>& batches : batchings)
            for (int orientation = 1; orientation <= 8; ++orientation) {
                SCOPED_TRACE(std::to_string(size.width) + " × " + std::to_string(size.height)
                    + " in batches of " + std::to_string(batches.front()) + ", orientation "
                    + std::to_string(orientation));
                Image stored = Pattern(size.width, size.height);
                EXPECT_TRUE(
                    SamePixels(WrittenUpright(stored, orientation, batches), Upright(stored, orientation)));
            }
}

// Rows turned as they come from libjpeg, also through the CMYK conversion and
// for a first APP1 segment that is no Exif block.
TEST(Orientation, TurnsEveryKindOfPictureUpright)
{
    const Bytes otherApp1 { 0xFF, 0xE1, 0, 8, 'h', 't', 't', 'p', ':', '/' };
    for (const GoodJpeg& jpeg : GoodJpegs)
        for (std::uint32_t orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::string(jpeg.name) + ", orientation " + std::to_string(orientation));
            Bytes exif = ExifSegment(true, { TypeShort, 1, orientation });
            Bytes turned
                = WithSegmentAfterSoi(WithSegmentAfterSoi(ReadFile(JpegFolder + jpeg.name), exif), otherApp1);
            EXPECT_TRUE(SamePixels(
                DecodePicture(turned), Upright(ReadNetpbm(JpegFolder + jpeg.reference), int(orientation))));
        }
}
