// SPDX-License-Identifier: MIT
#include "engine/Sprites.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <string>

using namespace tamberlow;

// These checks read the embedded files byte by byte, apart from the program's own
// bitmap decoder, so that they say what the files are rather than what it makes of them.
namespace {

struct Rgb8 {
    int red, green, blue;
    bool operator==(const Rgb8&) const = default;
};

constexpr Rgb8 PureWhite { 255, 255, 255 };
constexpr Rgb8 PureBlack { 0, 0, 0 };
constexpr Rgb8 LetterColour { 204, 188, 255 };

std::uint32_t Field(std::span<const std::uint8_t> bytes, std::size_t offset, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[offset + i];
    return value;
}

// The pixel at (x, y) counted from the top-left, in a bottom-up 24-bit file with 96-byte rows.
Rgb8 FilePixel(std::span<const std::uint8_t> file, int x, int y)
{
    std::size_t at = 54 + std::size_t(31 - y) * 96 + std::size_t(x) * 3;
    return { file[at + 2], file[at + 1], file[at] };
}

bool InDisc(std::span<const std::uint8_t> mask, int x, int y)
{
    return FilePixel(mask, x, y) != PureWhite;
}

const std::array AllImages { SpriteImage::Mask, SpriteImage::Sprite1, SpriteImage::Sprite2,
    SpriteImage::Sprite3 };

struct AnimationImage {
    SpriteImage image;
    Rgb8 fill;
};

const std::array AnimationImages {
    AnimationImage { SpriteImage::Sprite1, { 97, 7, 7 } },
    AnimationImage { SpriteImage::Sprite2, { 7, 39, 97 } },
    AnimationImage { SpriteImage::Sprite3, { 171, 36, 176 } },
};

} // namespace

TEST(Sprites, FilesAreUncompressedBottomUp24BitBitmapsOf3128Bytes)
{
    for (SpriteImage image : AllImages) {
        std::span<const std::uint8_t> file = SpriteBitmap(image);
        SCOPED_TRACE("image " + std::to_string(int(image)));
        ASSERT_EQ(file.size(), 3128u);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Field(file, 2, 4), 3128u) << "file-size field";
        EXPECT_EQ(Field(file, 10, 4), 54u) << "pixel offset";
        EXPECT_EQ(Field(file, 14, 4), 40u) << "information header size";
        EXPECT_EQ(Field(file, 18, 4), 32u) << "width";
        EXPECT_EQ(Field(file, 22, 4), 32u) << "height, positive for bottom-up";
        EXPECT_EQ(Field(file, 26, 2), 1u) << "planes";
        EXPECT_EQ(Field(file, 28, 2), 24u) << "bits per pixel";
        EXPECT_EQ(Field(file, 30, 4), 0u) << "compression";
        EXPECT_EQ(file[3126], 0);
        EXPECT_EQ(file[3127], 0);
    }
}

TEST(Sprites, AllFourShareOneDiscOnPureWhite)
{
    std::span<const std::uint8_t> mask = SpriteBitmap(SpriteImage::Mask);
    int discPixels = 0, left = 32, right = -1, top = 32, bottom = -1;
    for (int y = 0; y < SpriteSize; ++y)
        for (int x = 0; x < SpriteSize; ++x)
            if (InDisc(mask, x, y)) {
                ++discPixels;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_EQ(discPixels, 576);
    EXPECT_EQ(left, 3);
    EXPECT_EQ(right, 28);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(bottom, 28);

    // The disc is round and centred: mirrored either way it covers itself.
    for (int y = 0; y < SpriteSize; ++y)
        for (int x = 0; x < SpriteSize; ++x) {
            ASSERT_EQ(InDisc(mask, x, y), InDisc(mask, 31 - x, y)) << "(" << x << ", " << y << ")";
            ASSERT_EQ(InDisc(mask, x, y), InDisc(mask, y, x)) << "(" << x << ", " << y << ")";
        }

    for (const AnimationImage& sprite : AnimationImages) {
        std::span<const std::uint8_t> file = SpriteBitmap(sprite.image);
        for (int y = 0; y < SpriteSize; ++y)
            for (int x = 0; x < SpriteSize; ++x)
                ASSERT_EQ(FilePixel(file, x, y) == PureWhite, !InDisc(mask, x, y))
                    << "image " << int(sprite.image) << " at (" << x << ", " << y << ")";
    }
}

TEST(Sprites, MaskIsBlackWithASmoothGreyRim)
{
    std::span<const std::uint8_t> mask = SpriteBitmap(SpriteImage::Mask);
    int black = 0, rim = 0;
    Rgb8 darkest = PureWhite, lightest = PureBlack;
    for (int y = 0; y < SpriteSize; ++y)
        for (int x = 0; x < SpriteSize; ++x) {
            Rgb8 pixel = FilePixel(mask, x, y);
            if (pixel == PureBlack) {
                ++black;
            } else if (pixel != PureWhite) {
                ++rim;
                EXPECT_LE(std::max({ pixel.red, pixel.green, pixel.blue })
                        - std::min({ pixel.red, pixel.green, pixel.blue }),
                    3)
                    << "rim pixel (" << x << ", " << y << ") is not grey";
                if (pixel.red + pixel.green + pixel.blue < darkest.red + darkest.green + darkest.blue)
                    darkest = pixel;
                if (pixel.red + pixel.green + pixel.blue > lightest.red + lightest.green + lightest.blue)
                    lightest = pixel;
            }
        }
    EXPECT_EQ(black, 500);
    EXPECT_EQ(rim, 76);
    EXPECT_EQ(darkest, (Rgb8 { 2, 1, 3 }));
    EXPECT_EQ(lightest, (Rgb8 { 251, 250, 251 }));
}

TEST(Sprites, AnimationImagesAreLetteredDiscsWhoseRimsBlendTowardsWhite)
{
    std::span<const std::uint8_t> mask = SpriteBitmap(SpriteImage::Mask);
    for (const AnimationImage& sprite : AnimationImages) {
        SCOPED_TRACE("image " + std::to_string(int(sprite.image)));
        std::span<const std::uint8_t> file = SpriteBitmap(sprite.image);
        int fill = 0, letter = 0, letterTop = 32, letterBottom = -1;
        for (int y = 0; y < SpriteSize; ++y)
            for (int x = 0; x < SpriteSize; ++x) {
                Rgb8 pixel = FilePixel(file, x, y);
                Rgb8 maskPixel = FilePixel(mask, x, y);
                fill += pixel == sprite.fill;
                if (pixel == LetterColour) {
                    ++letter;
                    letterTop = std::min(letterTop, y), letterBottom = std::max(letterBottom, y);
                }
                if (maskPixel != PureBlack && maskPixel != PureWhite) {
                    // Each channel of a rim pixel lies between the fill's and white.
                    EXPECT_GE(pixel.red, sprite.fill.red) << "(" << x << ", " << y << ")";
                    EXPECT_GE(pixel.green, sprite.fill.green) << "(" << x << ", " << y << ")";
                    EXPECT_GE(pixel.blue, sprite.fill.blue) << "(" << x << ", " << y << ")";
                }
            }
        EXPECT_GT(fill, 250) << "the fill should be most of the disc";
        EXPECT_GT(letter, 60) << "the letter should be solid strokes, not only antialiasing";
        // A capital letter standing in the middle of the disc, not touching its rim.
        EXPECT_GE(letterTop, 6);
        EXPECT_LE(letterBottom, 25);
        EXPECT_GE(letterBottom - letterTop, 12);
    }
}

TEST(Sprites, DecodeToTheirFilesPixels)
{
    for (SpriteImage image : AllImages) {
        SCOPED_TRACE("image " + std::to_string(int(image)));
        std::span<const std::uint8_t> file = SpriteBitmap(image);
        Surface surface = LoadSprite(image);
        ASSERT_EQ(surface.width(), SpriteSize);
        ASSERT_EQ(surface.height(), SpriteSize);
        for (int y = 0; y < SpriteSize; ++y)
            for (int x = 0; x < SpriteSize; ++x) {
                Rgb8 expected = FilePixel(file, x, y);
                ASSERT_EQ(surface.pixel(x, y), Rgb(expected.red, expected.green, expected.blue))
                    << "(" << x << ", " << y << ")";
            }
    }
}
