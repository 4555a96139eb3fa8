// SPDX-License-Identifier: MIT
#include "engine/Bmp.h"

#include "InChildProcess.h"
#include "ReferencePictures.h"
#include "engine/Error.h"
#include "engine/PictureLimits.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace tamberlow;
using namespace tamberlow::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = std::uint8_t(value);
    bytes[at + 1] = std::uint8_t(value >> 8);
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

// The fields of a small bitmap file with an information header, which each case
// below sets or spoils; File() lays them out as a writer would.
struct Bitmap {
    std::uint32_t headerSize = 40;
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint32_t planes = 1;
    std::uint32_t bitsPerPixel = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    Bytes afterHeader; // masks of a 40-byte header, or the palette
    Bytes pixels;
    std::int64_t pixelOffsetChange = 0;

    [[nodiscard]] Bytes File() const
    {
        Bytes file(14 + headerSize, 0);
        file[0] = 'B';
        file[1] = 'M';
        file.insert(file.end(), afterHeader.begin(), afterHeader.end());
        std::size_t pixelOffset = file.size();
        file.insert(file.end(), pixels.begin(), pixels.end());
        Put32(file, 2, std::uint32_t(file.size()));
        Put32(file, 10, std::uint32_t(std::int64_t(pixelOffset) + pixelOffsetChange));
        Put32(file, 14, headerSize);
        Put32(file, 18, std::uint32_t(width));
        Put32(file, 22, std::uint32_t(height));
        Put16(file, 26, planes);
        Put16(file, 28, bitsPerPixel);
        // A short OS/2 2.x header holds neither field.
        if (headerSize >= 20)
            Put32(file, 30, compression);
        if (headerSize >= 36)
            Put32(file, 46, coloursUsed);
        return file;
    }
};

// 2 x 2 pixels at 24 bits: rows of 6 bytes padded to 8, bottom row first.
Bytes TwoByTwoPixels()
{
    return { 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0, 0 };
}

template<typename Change> Bitmap Made(Change change)
{
    Bitmap bitmap;
    change(bitmap);
    return bitmap;
}

// On a machine of 16 GiB, so that the reasons owe nothing to this one's memory.
std::string DecodeError(const Bytes& file)
{
    try {
        (void)DecodeBmp(file, std::int64_t(16) << 30);
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(Bmp, ReadsEveryDepthAndLayout)
{
    struct Case {
        const char* name;
        Bitmap bitmap;
        std::vector<Pixel> expected; // top row first
    };
    Bitmap onebit = Made([](Bitmap& b) {
        b.width = 9, b.height = 2, b.bitsPerPixel = 1;
        b.afterHeader = { 0, 0, 0, 0, 255, 255, 255, 0 };
        b.pixels = { 0b10101010, 0b10000000, 0, 0, 0b01010101, 0, 0, 0 };
    });
    Bitmap fourbit = Made([](Bitmap& b) {
        b.width = 3, b.height = -2, b.bitsPerPixel = 4, b.coloursUsed = 3;
        b.afterHeader = { 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0 };
        b.pixels = { 0x01, 0x20, 0, 0, 0x21, 0x00, 0, 0 };
    });
    Bitmap eightbit = Made([](Bitmap& b) {
        b.width = 2, b.height = 1, b.bitsPerPixel = 8, b.coloursUsed = 2;
        b.afterHeader = { 1, 2, 3, 0, 4, 5, 6, 0 };
        b.pixels = { 1, 0, 0, 0 };
    });
    // 5-bit channels widen by v * 255 / 31, rounded: 10 -> 82, 31 -> 255.
    Bitmap rgb555 = Made([](Bitmap& b) {
        b.width = 2, b.height = 1, b.bitsPerPixel = 16;
        b.pixels = { 0x00, 0x7C, 0x4A, 0x29 }; // red 31; then red 10, green 10, blue 10
    });
    // 5-6-5 masks after a 40-byte header; 6-bit green 32 -> 130.
    Bitmap rgb565 = Made([](Bitmap& b) {
        b.width = 1, b.height = 1, b.bitsPerPixel = 16, b.compression = 3;
        b.afterHeader = { 0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0 };
        b.pixels = { 0x1F, 0x04, 0, 0 }; // green 32, blue 31
    });
    Bitmap rgb32 = Made([](Bitmap& b) {
        b.width = 2, b.height = 1, b.bitsPerPixel = 32;
        b.pixels = { 10, 20, 30, 0x55, 40, 50, 60, 0 }; // the fourth byte is not alpha
    });
    // Headers of versions 2 to 5 hold their masks at offset 40; here red and blue
    // swapped.
    auto masksInHeader = [](std::uint32_t headerSize) {
        return Made([=](Bitmap& b) {
            b.headerSize = headerSize, b.width = 1, b.height = 1, b.bitsPerPixel = 32, b.compression = 3;
            b.pixels = { 10, 20, 30, 0 };
        });
    };
    Bitmap topDown = Made([](Bitmap& b) {
        b.width = 2, b.height = -2;
        b.pixels = TwoByTwoPixels();
        b.pixels.resize(14); // the last row without its padding
    });
    // OS/2 2.x palettes have four bytes an entry, as in a Windows bitmap; the
    // colours are Pillow's reading (ImageMagick takes three-byte entries here).
    Bitmap os2 = Made([](Bitmap& b) {
        b.headerSize = 64, b.width = 3, b.height = 1, b.bitsPerPixel = 8, b.coloursUsed = 3;
        b.afterHeader = { 30, 20, 10, 0, 0, 0, 200, 0, 0, 200, 0, 0 };
        b.pixels = { 2, 0, 1, 0 };
    });
    // A header of 16 bytes ends after the depth: no compression, a full palette.
    // Pillow reads the same fields and pixels under a 64-byte header so.
    Bitmap shortOs2 = Made([](Bitmap& b) {
        b.headerSize = 16, b.width = 2, b.height = 1, b.bitsPerPixel = 1;
        b.afterHeader = { 0, 0, 200, 0, 200, 0, 0, 0 };
        b.pixels = { 0b01000000, 0, 0, 0 };
    });

    std::vector<Case> cases {
        { "1 bit, a row across two bytes", onebit,
            { Black, White, Black, White, Black, White, Black, White, Black, //
                White, Black, White, Black, White, Black, White, Black, White } },
        { "4 bits, top-down, 3 colours", fourbit,
            { Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(0, 0, 255), Rgb(0, 255, 0),
                Rgb(255, 0, 0) } },
        { "8 bits, 2 colours", eightbit, { Rgb(6, 5, 4), Rgb(3, 2, 1) } },
        { "16 bits 5-5-5", rgb555, { Rgb(255, 0, 0), Rgb(82, 82, 82) } },
        { "16 bits 5-6-5 bit fields", rgb565, { Rgb(0, 130, 255) } },
        { "32 bits", rgb32, { Rgb(30, 20, 10), Rgb(60, 50, 40) } },
        { "32 bits, version 2 header", masksInHeader(52), { Rgb(10, 20, 30) } },
        { "32 bits, version 3 header", masksInHeader(56), { Rgb(10, 20, 30) } },
        { "32 bits, version 4 header", masksInHeader(108), { Rgb(10, 20, 30) } },
        { "32 bits, version 5 header", masksInHeader(124), { Rgb(10, 20, 30) } },
        { "24 bits, top-down, short last row", topDown,
            { Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(0, 255, 255) } },
        { "8 bits, OS/2 2.x header of 64 bytes", os2, { Rgb(0, 200, 0), Rgb(10, 20, 30), Rgb(200, 0, 0) } },
        { "1 bit, OS/2 2.x header of 16 bytes", shortOs2, { Rgb(200, 0, 0), Rgb(0, 0, 200) } },
    };
    for (Case& test : cases) {
        SCOPED_TRACE(test.name);
        Bytes file = test.bitmap.File();
        if (test.bitmap.headerSize > 40 && test.bitmap.compression == 3) {
            Put32(file, 14 + 40, 0x000000FF);
            Put32(file, 14 + 44, 0x0000FF00);
            Put32(file, 14 + 48, 0x00FF0000);
        }
        EXPECT_TRUE(SamePixels(DecodeBmp(file, PhysicalMemoryBytes()),
            { std::abs(test.bitmap.width), std::abs(test.bitmap.height), test.expected }));
    }
}

// Five colours for the run-length cases; entry 0 stands out, as it fills every
// pixel that no code sets.
const Bytes FivePalette { 30, 20, 10, 0, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 0, 90, 90, 90, 0 };
const Pixel FiveColours[] { Rgb(10, 20, 30), Rgb(200, 0, 0), Rgb(0, 200, 0), Rgb(0, 0, 200),
    Rgb(90, 90, 90) };

Bitmap RunLengths(int width, int height, int bitsPerPixel, Bytes codes)
{
    Bitmap bitmap;
    bitmap.width = width, bitmap.height = height, bitmap.bitsPerPixel = bitsPerPixel;
    bitmap.compression = bitsPerPixel == 8 ? 1 : 2;
    bitmap.coloursUsed = 5;
    bitmap.afterHeader = FivePalette;
    bitmap.pixels = std::move(codes);
    return bitmap;
}

// The expected colours are ImageMagick's reading of the same bytes.
TEST(Bmp, ReadsRunLengthEncoding)
{
    struct Case {
        const char* name;
        Bitmap bitmap;
        std::vector<int> expected; // palette entries, top row first
    };
    const Case cases[] {
        { "8 bits: stored runs of 3 (padded) and 4, repeats, end of line, end of bitmap",
            RunLengths(5, 2, 8, { 0, 3, 1, 2, 3, 0, 2, 4, 0, 0, 0, 4, 4, 3, 2, 1, 1, 1, 0, 1 }),
            { 4, 3, 2, 1, 1, 1, 2, 3, 4, 4 } },
        { "8 bits: a move, an early end of line and of the bitmap",
            RunLengths(6, 4, 8, { 2, 1, 0, 2, 2, 1, 1, 2, 0, 0, 3, 3, 0, 0, 0, 1 }),
            { 0, 0, 0, 0, 0, 0, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 1, 0, 0, 0, 0 } },
        { "8 bits, top-down", RunLengths(3, -2, 8, { 3, 1, 0, 0, 3, 2, 0, 1 }), { 1, 1, 1, 2, 2, 2 } },
        { "4 bits: repeats alternate halves; stored runs of 3 and 5 (padded); a move",
            RunLengths(9, 2, 4,
                { 5, 0x12, 4, 0x34, 0, 0, 0, 3, 0x41, 0x20, 0, 2, 1, 0, 0, 5, 0x12, 0x34, 0x10, 0, 0, 1 }),
            { 4, 1, 2, 0, 1, 2, 3, 4, 1, 1, 2, 1, 2, 1, 3, 4, 3, 4 } },
        { "8 bits: a run into the padding of a row, as ImageMagick writes",
            RunLengths(3, 1, 8, { 4, 1, 0, 0, 0, 1 }), { 1, 1, 1 } },
        // Colour 15 would be outside the palette, but a run of one reads only the high half.
        { "4 bits: runs of one pixel",
            RunLengths(3, 2, 4, { 3, 0x40, 0, 0, 1, 0x21, 0, 2, 1, 0, 1, 0x3F, 0, 1 }),
            { 2, 0, 3, 4, 0, 4 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Image expected { test.bitmap.width, std::abs(test.bitmap.height), {} };
        for (int entry : test.expected)
            expected.pixels.push_back(FiveColours[entry]);
        EXPECT_TRUE(SamePixels(DecodeBmp(test.bitmap.File(), PhysicalMemoryBytes()), expected));
    }
}

// ImageMagick's own 8-bit run-length encoding, against the pixels it reads back.
TEST(Bmp, ReadsImageMagicksRunLengthEncoding)
{
    const std::string folder = TAMBERLOW_TEST_DATA "/bmp/";
    EXPECT_TRUE(SamePixels(
        DecodeBmp(ReadFile(folder + "rle8.bmp"), PhysicalMemoryBytes()), ReadNetpbm(folder + "rle8.ppm")));
}

TEST(Bmp, OS2CoreHeaderWithThreeBytePalette)
{
    Bytes file { 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0 };
    Bytes core { 12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0 }; // 2 x 1, 1 plane, 1 bit
    Bytes palette { 0, 0, 200, 100, 0, 0 };
    Bytes pixels { 0b01000000, 0, 0, 0 };
    for (const Bytes* part : { &core, &palette, &pixels })
        file.insert(file.end(), part->begin(), part->end());
    Surface surface = DecodeBmp(file, PhysicalMemoryBytes());
    ASSERT_EQ(surface.width(), 2);
    ASSERT_EQ(surface.height(), 1);
    EXPECT_EQ(surface.pixel(0, 0), Rgb(200, 0, 0));
    EXPECT_EQ(surface.pixel(1, 0), Rgb(0, 0, 100));
}

// Writers often get the file-size field wrong, so it must not matter.
TEST(Bmp, IgnoresAWrongFileSizeField)
{
    Bitmap bitmap;
    bitmap.pixels = TwoByTwoPixels();
    Bytes file = bitmap.File();
    Put32(file, 2, 12345678);
    Surface surface = DecodeBmp(file, PhysicalMemoryBytes());
    EXPECT_EQ(surface.pixel(0, 1), Rgb(255, 0, 0));
}

TEST(Bmp, RefusesMalformedFilesWithTheReason)
{
    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    };
    auto with = [](auto change) {
        return Made([&](Bitmap& bitmap) {
            bitmap.pixels = TwoByTwoPixels();
            change(bitmap);
        }).File();
    };
    Bytes good = with([](Bitmap&) {});
    Bytes truncatedInfo(good.begin(), good.begin() + 40);
    Bytes beyondEnd = good;
    Put32(beyondEnd, 10, std::uint32_t(good.size() + 1));
    Bytes truncatedMasks = with([](Bitmap& b) { b.bitsPerPixel = 16, b.compression = 3, b.pixels.clear(); });
    truncatedMasks.resize(14 + 40 + 8);
    Put32(truncatedMasks, 10, std::uint32_t(truncatedMasks.size()));

    auto needs = [](const std::string& mebibytes) {
        return ", and loading it needs " + mebibytes
            + " MiB, more than half of this machine's 16,384 MiB of memory";
    };
    const std::string cutShort = "the run-length-encoded pixel data is truncated: it ends inside a run";
    const std::string noEnd
        = "the run-length-encoded pixel data is truncated: it ends before its end-of-bitmap mark";
    const std::vector<Case> cases {
        { "no file header", Bytes { 'B', 'M', 0, 0, 0, 0 }, "the bitmap header is truncated" },
        { "no information header", Bytes(good.begin(), good.begin() + 16), "the bitmap header is truncated" },
        { "information header cut short", truncatedInfo, "the bitmap header is truncated" },
        { "pixel offset past the end", beyondEnd, "the pixel data starts beyond the end of the file" },
        { "not BM", Bytes { 'B', 'A', 0 }, "it is not a bitmap file: it does not start with \"BM\"" },
        { "header of 65 bytes", with([](Bitmap& b) { b.headerSize = 65; }),
            "a bitmap information header of 65 bytes is not a kind this program reads" },
        { "two planes", with([](Bitmap& b) { b.planes = 2; }),
            "the bitmap has 2 colour planes; it must have 1" },
        { "7 bits", with([](Bitmap& b) { b.bitsPerPixel = 7; }),
            "the bitmap has 7 bits per pixel, which is not a valid depth" },
        { "0 bits", with([](Bitmap& b) { b.bitsPerPixel = 0; }),
            "the bitmap has 0 bits per pixel, which is not a valid depth" },
        { "zero width", with([](Bitmap& b) { b.width = 0; }),
            "the bitmap is 0 × 2 pixels; a picture needs at least 1 × 1" },
        { "zero height", with([](Bitmap& b) { b.height = 0; }),
            "the bitmap is 2 × 0 pixels; a picture needs at least 1 × 1" },
        { "negative width", with([](Bitmap& b) { b.width = -5; }),
            "the bitmap is -5 × 2 pixels; a picture needs at least 1 × 1" },
        { "most negative height",
            with([](Bitmap& b) { b.height = std::numeric_limits<std::int32_t>::min(); }),
            "the bitmap is 2 × 2147483648 pixels, more than the 2,147,483,647 a side can have" },
        { "70000 x 70000", with([](Bitmap& b) { b.width = b.height = 70000; }),
            "the bitmap is 70000 × 70000 pixels" + needs("37,385") },
        { "65535 x 65535", with([](Bitmap& b) { b.width = b.height = 65535; }),
            "the bitmap is 65535 × 65535 pixels" + needs("32,768") },
        { "8-bit run lengths at 24 bits", with([](Bitmap& b) { b.compression = 1; }),
            "8-bit run-length encoding does not go with 24 bits per pixel" },
        { "4-bit run lengths at 8 bits", with([](Bitmap& b) { b.bitsPerPixel = 8, b.compression = 2; }),
            "4-bit run-length encoding does not go with 8 bits per pixel" },
        { "OS/2 Huffman coding", with([](Bitmap& b) { b.headerSize = 64, b.compression = 3; }),
            "compression method 3 (Huffman 1D) is not supported" },
        { "OS/2 24-bit run lengths", with([](Bitmap& b) { b.headerSize = 64, b.compression = 4; }),
            "compression method 4 (24-bit run-length encoding) is not supported" },
        { "embedded JPEG", with([](Bitmap& b) { b.compression = 4; }),
            "compression method 4 (embedded JPEG) is not supported" },
        { "bit fields at 24 bits", with([](Bitmap& b) { b.compression = 3; }),
            "bit-field compression does not go with 24 bits per pixel" },
        { "bit-field masks cut short", truncatedMasks, "the bitmap's bit-field masks are truncated" },
        { "overlapping masks", with([](Bitmap& b) {
             b.bitsPerPixel = 16, b.compression = 3;
             b.afterHeader = { 0xFF, 0, 0, 0, 0x0F, 0, 0, 0, 0, 0xFF, 0, 0 };
         }),
            "the bit-field masks of the bitmap overlap" },
        { "broken mask", with([](Bitmap& b) {
             b.bitsPerPixel = 16, b.compression = 3;
             b.afterHeader = { 0x05, 0, 0, 0, 0xF0, 0, 0, 0, 0, 0xFF, 0, 0 };
         }),
            "a bit-field mask of the bitmap is not one run of bits" },
        { "mask wider than the pixel", with([](Bitmap& b) {
             b.bitsPerPixel = 16, b.compression = 3;
             b.afterHeader = { 0x1F, 0, 0, 0, 0xE0, 0x07, 0, 0, 0, 0xF8, 0x01, 0 };
         }),
            "a bit-field mask of the bitmap is wider than its 16-bit pixels" },
        { "300 colours", with([](Bitmap& b) { b.bitsPerPixel = 8, b.coloursUsed = 300; }),
            "the bitmap's palette has 300 colours, more than 256 for 8 bits per pixel" },
        { "palette runs into the pixels", with([](Bitmap& b) { b.bitsPerPixel = 4; }),
            "the bitmap's palette of 16 colours does not fit before its pixel data" },
        { "colour beyond the palette", with([](Bitmap& b) {
             b.bitsPerPixel = 8, b.coloursUsed = 1, b.afterHeader = { 0, 0, 0, 0 };
             b.pixels = { 0, 1, 0, 0, 0, 0, 0, 0 };
         }),
            "a pixel of the bitmap is colour 1 of a palette of 1" },
        { "pixel data cut short", with([](Bitmap& b) { b.pixels.resize(13); }),
            "the pixel data is truncated: 2 × 2 pixels at 24 bits need 14 bytes, and the file holds 13 after "
            "the "
            "pixel offset" },
        { "pixel data inside the header", with([](Bitmap& b) { b.pixelOffsetChange = -20; }),
            "the bitmap's pixel data starts inside its header" },
        { "run lengths: none", RunLengths(2, 1, 8, {}).File(), noEnd },
        { "run lengths: no end of bitmap", RunLengths(2, 1, 8, { 2, 1, 0, 0 }).File(), noEnd },
        { "run lengths: a code cut short", RunLengths(2, 1, 8, { 2 }).File(), cutShort },
        { "run lengths: a move cut short", RunLengths(2, 1, 8, { 0, 2, 1 }).File(), cutShort },
        { "run lengths: a stored run cut short", RunLengths(4, 1, 8, { 0, 4, 1, 2 }).File(), cutShort },
        { "run lengths: a stored run without its padding", RunLengths(4, 1, 8, { 0, 3, 1, 1, 1 }).File(),
            cutShort },
        { "run lengths: a run past the padded row", RunLengths(3, 1, 8, { 5, 1, 0, 1 }).File(),
            "a run of 5 pixels from column 0 goes past the end of a row of the 3 × 1 bitmap, padding "
            "included" },
        { "run lengths: a stored run past the padded row",
            RunLengths(9, 1, 4, { 4, 0x11, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 }).File(),
            "a run of 13 pixels from column 4 goes past the end of a row of the 9 × 1 bitmap, padding "
            "included" },
        { "run lengths: a run after the last row", RunLengths(2, 1, 8, { 2, 1, 0, 0, 1, 1, 0, 1 }).File(),
            "a run comes after the last row of the 2 × 1 bitmap" },
        { "run lengths: an end of line after the last row",
            RunLengths(2, 1, 8, { 2, 1, 0, 0, 0, 0, 0, 1 }).File(),
            "an end of line comes after the last row of the 2 × 1 bitmap" },
        { "run lengths: a move past the last row", RunLengths(2, 2, 8, { 0, 2, 0, 3, 0, 1 }).File(),
            "a move of (0, 3) from column 0 goes past the edge of the 2 × 2 bitmap" },
        { "run lengths: a move past the padded row", RunLengths(3, 1, 8, { 1, 1, 0, 2, 4, 0, 0, 1 }).File(),
            "a move of (4, 0) from column 1 goes past the edge of the 3 × 1 bitmap" },
        { "run lengths: a repeated colour beyond the palette", RunLengths(2, 1, 8, { 2, 5, 0, 1 }).File(),
            "a pixel of the bitmap is colour 5 of a palette of 5" },
        { "run lengths: a stored colour beyond the palette",
            RunLengths(3, 1, 4, { 0, 3, 0x1F, 0x10, 0, 1 }).File(),
            "a pixel of the bitmap is colour 15 of a palette of 5" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(DecodeError(test.file), test.reason);
    }
}

// Damaged codes are found before the picture is allocated: in a child process
// with too little memory for the picture, the damage is what is reported.
TEST(Bmp, RefusesDamagedRunLengthsBeforeAllocating)
{
#ifdef _WIN32
    GTEST_SKIP() << test::NoChildProcess;
#else
    Bytes file = RunLengths(4096, 4096, 8, { 0, 2, 0, 255, 0, 0 }).File();
    std::string reason = test::InChildProcess([&] {
        if (std::string notLimited = test::LimitAddressSpaceGrowth(std::size_t(32) << 20);
            !notLimited.empty())
            return notLimited;
        return DecodeError(file);
    });
    if (reason == test::LimitNotApplied)
        GTEST_SKIP() << "this system accepts a lower address-space limit without applying it, "
                        "so a picture too large for memory cannot be brought about here";
    EXPECT_EQ(
        reason, "the run-length-encoded pixel data is truncated: it ends before its end-of-bitmap mark");
#endif
}
