// SPDX-License-Identifier: MIT
#include "engine/BitBlt.h"

#include "engine/BitBltKernels.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace tamberlow;

namespace {

// Pixels with varied bits in every channel, different for each position and seed.
Surface Pattern(int width, int height, std::uint32_t seed)
{
    Surface surface = Surface::Create(width, height);
    std::uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            surface.setPixel(x, y, 0xFF000000u | state >> 8);
        }
    return surface;
}

// The raster operation applied the slow way: each bit of each channel looked up
// in the code's truth table, with the pattern taken as 0.
Pixel ByTruthTable(std::uint32_t rasterOperation, Pixel source, Pixel destination)
{
    unsigned table = rasterOperation >> 16 & 0xFF;
    Pixel result = 0xFF000000u;
    for (int bit = 0; bit < 24; ++bit) {
        unsigned s = source >> bit & 1;
        unsigned d = destination >> bit & 1;
        result |= Pixel(table >> (s * 2 + d) & 1) << bit;
    }
    return result;
}

// A blit done pixel by pixel: every destination pixel inside the rectangle whose
// source pixel exists is combined; everything else keeps its value. Without a
// source, only the destination limits the rectangle.
Surface ReferenceBlit(const Surface& destination, std::int64_t x, std::int64_t y, std::int64_t width,
    std::int64_t height, const Surface* source, std::int64_t sourceX, std::int64_t sourceY,
    std::uint32_t rasterOperation)
{
    Surface expected = destination.clone();
    for (int row = 0; row < destination.height(); ++row)
        for (int column = 0; column < destination.width(); ++column) {
            std::int64_t readX = column - x + sourceX;
            std::int64_t readY = row - y + sourceY;
            bool inside = column >= x && column < x + width && row >= y && row < y + height;
            bool readable = !source
                || (readX >= 0 && readX < source->width() && readY >= 0 && readY < source->height());
            if (inside && readable) {
                Pixel s = source ? source->pixel(int(readX), int(readY)) : 0;
                expected.setPixel(
                    column, row, ByTruthTable(rasterOperation, s, destination.pixel(column, row)));
            }
        }
    return expected;
}

void ExpectSamePixels(const Surface& actual, const Surface& expected)
{
    ASSERT_EQ(actual.width(), expected.width());
    ASSERT_EQ(actual.height(), expected.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << actual.pixel(x, y)
                              << ", expected " << expected.pixel(x, y);
                return;
            }
}

// Runs each test once with each build of the blit loops this processor can run,
// and leaves the widest in use.
class BitBltKernels : public testing::TestWithParam<BlitKernels> {
protected:
    void SetUp() override
    {
        if (!UseBlitKernels(GetParam()))
            GTEST_SKIP() << "this processor cannot run these kernels";
    }
    void TearDown() override { UseBlitKernels(WidestBlitKernels()); }
};

INSTANTIATE_TEST_SUITE_P(Kernels, BitBltKernels,
    testing::Values(BlitKernels::Portable, BlitKernels::Avx2, BlitKernels::Simd128),
    [](const testing::TestParamInfo<BlitKernels>& info) {
        switch (info.param) {
        case BlitKernels::Avx2:
            return "Avx2";
        case BlitKernels::Simd128:
            return "Simd128";
        default:
            return "Portable";
        }
    });

} // namespace

TEST_P(BitBltKernels, NamedOperationsMeanWhatTheirNamesSay)
{
    struct Case {
        const char* name;
        std::uint32_t code;
        std::function<Pixel(Pixel, Pixel)> meaning;
    };
    const Case cases[] = {
        { "BLACKNESS", BLACKNESS, [](Pixel, Pixel) { return Pixel(0); } },
        { "NOTSRCERASE", NOTSRCERASE, [](Pixel s, Pixel d) { return ~(s | d); } },
        { "NOTSRCCOPY", NOTSRCCOPY, [](Pixel s, Pixel) { return ~s; } },
        { "SRCERASE", SRCERASE, [](Pixel s, Pixel d) { return s & ~d; } },
        { "DSTINVERT", DSTINVERT, [](Pixel, Pixel d) { return ~d; } },
        { "SRCINVERT", SRCINVERT, [](Pixel s, Pixel d) { return s ^ d; } },
        { "SRCAND", SRCAND, [](Pixel s, Pixel d) { return s & d; } },
        { "MERGEPAINT", MERGEPAINT, [](Pixel s, Pixel d) { return ~s | d; } },
        { "SRCCOPY", SRCCOPY, [](Pixel s, Pixel) { return s; } },
        { "SRCPAINT", SRCPAINT, [](Pixel s, Pixel d) { return s | d; } },
        { "WHITENESS", WHITENESS, [](Pixel, Pixel) { return ~Pixel(0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface source = Pattern(9, 7, 1);
        Surface destination = Pattern(9, 7, 2);
        Surface before = destination.clone();
        EXPECT_NE(BitBlt(&destination, 0, 0, 9, 7, &source, 0, 0, c.code), 0);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(
                    destination.pixel(x, y), c.meaning(source.pixel(x, y), before.pixel(x, y)) | 0xFF000000u)
                    << "at (" << x << ", " << y << ")";
    }
}

TEST_P(BitBltKernels, EveryOperationOfSourceAndDestinationFollowsItsTruthTable)
{
    for (unsigned index = 0; index < 256; ++index) {
        SCOPED_TRACE("truth table " + std::to_string(index));
        std::uint32_t code = index << 16;
        Surface source = Pattern(13, 3, index);
        Surface destination = Pattern(13, 3, index + 1000);
        Surface before = destination.clone();
        int result = BitBlt(&destination, 0, 0, 13, 3, &source, 0, 0, code);
        bool usesPattern = (index >> 4) != (index & 0xF);
        if (usesPattern) {
            EXPECT_EQ(result, 0);
            ExpectSamePixels(destination, before);
        } else {
            EXPECT_NE(result, 0);
            ExpectSamePixels(destination, ReferenceBlit(before, 0, 0, 13, 3, &source, 0, 0, code));
        }
    }
}

TEST_P(BitBltKernels, ClipsToBothSurfaces)
{
    struct Case {
        const char* name;
        int x, y, width, height, sourceX, sourceY;
    };
    const Case cases[] = {
        { "inside", 2, 1, 5, 4, 0, 0 },
        { "negative place", -3, -2, 6, 6, 0, 0 },
        { "past the right and bottom", 7, 5, 6, 6, 0, 0 },
        { "larger than both", -20, -20, 100, 100, 0, 0 },
        { "source origin inside", 1, 1, 6, 6, 2, 3 },
        { "source origin negative", 0, 0, 6, 6, -2, -4 },
        { "source past its edge", 0, 0, 6, 6, 4, 4 },
        { "odd width", 0, 2, 11, 1, 0, 0 },
        { "wholly outside", 40, 40, 6, 6, 0, 0 },
        { "zero width", 2, 2, 0, 5, 0, 0 },
        { "negative height", 2, 2, 4, -3, 0, 0 },
        { "extreme coordinates", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX },
    };
    for (const Case& c : cases)
        for (std::uint32_t code : { SRCCOPY, MERGEPAINT, SRCAND, DSTINVERT }) {
            SCOPED_TRACE(std::string(c.name) + ", code " + std::to_string(code));
            Surface source = Pattern(6, 6, 3);
            Surface destination = Pattern(11, 9, 4);
            const Surface* read = code == DSTINVERT ? nullptr : &source;
            Surface expected
                = ReferenceBlit(destination, c.x, c.y, c.width, c.height, read, c.sourceX, c.sourceY, code);
            BitBlt(&destination, c.x, c.y, c.width, c.height, &source, c.sourceX, c.sourceY, code);
            ExpectSamePixels(destination, expected);
        }
}

TEST_P(BitBltKernels, SourceThatIsTheDestinationReadsAsItWasBefore)
{
    struct Case {
        int x, y, sourceX, sourceY;
    };
    const Case shifts[] = { { 3, 0, 0, 0 }, { 0, 0, 3, 0 }, { 0, 2, 0, 0 }, { 0, 0, 0, 2 }, { 2, 3, 1, 1 },
        { -1, -1, 0, 0 } };
    for (const Case& c : shifts)
        for (std::uint32_t code : { SRCCOPY, SRCINVERT }) {
            SCOPED_TRACE("from (" + std::to_string(c.sourceX) + ", " + std::to_string(c.sourceY) + ") to ("
                + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
            Surface surface = Pattern(12, 10, 6);
            Surface before = surface.clone();
            Surface expected = ReferenceBlit(surface, c.x, c.y, 8, 7, &before, c.sourceX, c.sourceY, code);
            BitBlt(&surface, c.x, c.y, 8, 7, &surface, c.sourceX, c.sourceY, code);
            ExpectSamePixels(surface, expected);
        }
}

TEST(BitBlt, WholeSurfaceCopyReproducesIt)
{
    Surface source = Pattern(257, 33, 7);
    Surface destination = Surface::Filled(257, 33, Black);
    EXPECT_NE(BitBlt(&destination, 0, 0, 257, 33, &source, 0, 0, SRCCOPY), 0);
    ExpectSamePixels(destination, source);
}

TEST(BitBlt, RecordsTheChangedRegion)
{
    Surface source = Pattern(32, 32, 8);
    Surface destination = Pattern(100, 80, 9);
    (void)destination.takeDamage();
    BitBlt(&destination, -10, 70, 32, 32, &source, 0, 0, SRCAND);
    BitBlt(&destination, 50, 20, 32, 32, &source, 0, 0, MERGEPAINT);
    EXPECT_EQ(destination.takeDamage(), (Rect { 0, 20, 82, 60 }));
    EXPECT_TRUE(destination.takeDamage().empty());
}

// The operation that keeps every destination pixel changes nothing, with a source
// or without, so it leaves nothing to repaint.
TEST(BitBlt, KeepingTheDestinationRecordsNoChange)
{
    constexpr std::uint32_t KeepDestination = 0x00AA0029;
    Surface source = Pattern(32, 32, 12);
    Surface destination = Pattern(100, 80, 13);
    Surface before = destination.clone();
    (void)destination.takeDamage();
    EXPECT_NE(BitBlt(&destination, 10, 20, 32, 32, &source, 0, 0, KeepDestination), 0);
    EXPECT_NE(BitBlt(&destination, 10, 20, 32, 32, nullptr, 0, 0, KeepDestination), 0);
    EXPECT_TRUE(destination.takeDamage().empty());
    ExpectSamePixels(destination, before);
}

TEST(BitBlt, RefusesWhatItCannotDraw)
{
    Surface source = Pattern(4, 4, 10);
    Surface destination = Pattern(4, 4, 11);
    Surface before = destination.clone();
    constexpr std::uint32_t PATCOPY = 0x00F00021;
    constexpr std::uint32_t PATINVERT = 0x005A0049;
    EXPECT_EQ(BitBlt(&destination, 0, 0, 4, 4, &source, 0, 0, PATCOPY), 0);
    EXPECT_EQ(BitBlt(&destination, 0, 0, 4, 4, &source, 0, 0, PATINVERT), 0);
    EXPECT_EQ(BitBlt(nullptr, 0, 0, 4, 4, &source, 0, 0, SRCCOPY), 0);
    EXPECT_EQ(BitBlt(&destination, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY), 0);
    ExpectSamePixels(destination, before);
    EXPECT_NE(BitBlt(&destination, 0, 0, 4, 4, nullptr, 0, 0, BLACKNESS), 0);
    EXPECT_EQ(destination.pixel(3, 3), Black);
}
