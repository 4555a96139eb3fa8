// SPDX-License-Identifier: MIT
#include "engine/Stamping.h"

#include "InChildProcess.h"
#include "engine/Error.h"
#include "engine/GuardedArithmetic.h"
#include "engine/PictureLoader.h"
#include "engine/Sprites.h"

#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace tamberlow;

namespace {

constexpr float LargestDraw = 1.0f - 0x1p-24f;

// A clock that advances a hundredth of a second at every reading, and keeps them.
class SteppingClock final : public Clock {
public:
    float SecondsSinceMidnight() override { return readings.emplace_back(now += 0.01f); }
    float now = 36000.0f;
    std::vector<float> readings;
};

// Draws the queued values in turn, then 0.5; records every seed.
class ScriptedRandom final : public RandomSource {
public:
    void Reseed(float seed) override { seeds.push_back(seed); }
    float Next() override
    {
        if (draws.empty())
            return 0.5f;
        float value = draws.front();
        draws.pop_front();
        return value;
    }
    std::deque<float> draws;
    std::vector<float> seeds;
};

// A picture box whose reported size can be set apart from its surface.
class SizedPictureBox final : public PictureBox {
public:
    explicit SizedPictureBox(Surface surface)
        : box(std::move(surface))
    {
    }
    HDC hDC() override { return box.hDC(); }
    float ScaleWidth() const override { return width.value_or(box.ScaleWidth()); }
    float ScaleHeight() const override { return height.value_or(box.ScaleHeight()); }
    void Refresh() override { box.Refresh(); }
    void SetPicture(Surface picture) override { box.SetPicture(std::move(picture)); }

    MemoryPictureBox box;
    std::optional<float> width;
    std::optional<float> height;
};

// The main window's six surfaces and the animation over them, without a window.
struct Scene {
    explicit Scene(Surface background, std::filesystem::path file = "/nonexistent/back.jpg",
        StampOperations operations = {})
        : picBack(background.clone())
        , picBuff(std::move(background))
        , Mask(LoadSprite(SpriteImage::Mask))
        , Sprite1(LoadSprite(SpriteImage::Sprite1))
        , Sprite2(LoadSprite(SpriteImage::Sprite2))
        , Sprite3(LoadSprite(SpriteImage::Sprite3))
        , animation({ picBack, picBuff, Mask, Sprite1, Sprite2, Sprite3 }, clock, random, std::move(file),
              operations)
    {
    }

    // Stamps at (x, y) on a scene of the given size, by drawing r = x / (W - 32).
    void StampAt(int x, int y)
    {
        random.draws = { float(x) / (picBack.ScaleWidth() - SpriteSize),
            float(y) / (picBack.ScaleHeight() - SpriteSize) };
        animation.StampNext();
        ASSERT_EQ(animation.stampX(), x);
        ASSERT_EQ(animation.stampY(), y);
    }
    const Surface& scene() const { return picBack.box.surface(); }

    SizedPictureBox picBack;
    MemoryPictureBox picBuff, Mask, Sprite1, Sprite2, Sprite3;
    SteppingClock clock;
    ScriptedRandom random;
    StampingAnimation animation;
};

Surface Background(int width, int height)
{
    Surface surface = Surface::Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface.setPixel(x, y, Rgb(std::uint8_t(x * 7), std::uint8_t(y * 5), std::uint8_t(x ^ y)));
    return surface;
}

std::string Describe(Pixel pixel)
{
    return "(" + std::to_string(Red(pixel)) + ", " + std::to_string(Green(pixel)) + ", "
        + std::to_string(Blue(pixel)) + ")";
}

} // namespace

TEST(StampNext, OnWhiteShowsTheImageExactly)
{
    Scene scene(Surface::Filled(100, 80, White));
    scene.StampAt(40, 30);
    Surface sprite = LoadSprite(SpriteImage::Sprite1);
    for (int y = 0; y < scene.scene().height(); ++y)
        for (int x = 0; x < scene.scene().width(); ++x) {
            bool inStamp = x >= 40 && x < 72 && y >= 30 && y < 62;
            Pixel expected = inStamp ? sprite.pixel(x - 40, y - 30) : White;
            ASSERT_EQ(scene.scene().pixel(x, y), expected)
                << "at (" << x << ", " << y << "): " << Describe(scene.scene().pixel(x, y));
        }
}

TEST(StampNext, OnBlackKeepsTheCornersAndShowsTheDisc)
{
    Scene scene(Surface::Filled(64, 64, Black));
    scene.StampAt(16, 16);
    Surface mask = LoadSprite(SpriteImage::Mask);
    Surface sprite = LoadSprite(SpriteImage::Sprite1);
    int discPixels = 0;
    for (int y = 0; y < SpriteSize; ++y)
        for (int x = 0; x < SpriteSize; ++x) {
            Pixel actual = scene.scene().pixel(x + 16, y + 16);
            if (mask.pixel(x, y) == White) {
                ASSERT_EQ(actual, Black) << "corner pixel (" << x << ", " << y << ") is " << Describe(actual);
            }
            if (mask.pixel(x, y) == Black) {
                ++discPixels;
                ASSERT_EQ(actual, sprite.pixel(x, y)) << "disc pixel (" << x << ", " << y << ")";
            }
        }
    EXPECT_EQ(discPixels, 500);
}

TEST(StampNext, BlendsTheRimAsTheTwoOperationsSay)
{
    Surface background = Background(48, 48);
    Scene scene(background.clone());
    scene.StampAt(8, 8);
    Surface mask = LoadSprite(SpriteImage::Mask);
    Surface sprite = LoadSprite(SpriteImage::Sprite1);
    for (int y = 0; y < SpriteSize; ++y)
        for (int x = 0; x < SpriteSize; ++x) {
            Pixel expected = (~mask.pixel(x, y) | background.pixel(x + 8, y + 8)) & sprite.pixel(x, y);
            ASSERT_EQ(scene.scene().pixel(x + 8, y + 8), expected | 0xFF000000u)
                << "at (" << x << ", " << y << ")";
        }
}

TEST(StampNext, PartlyOutsideDrawsOnlyWhatIsInside)
{
    // A scene 22 pixels across and the largest draw give the place (-10, -10).
    Surface background = Background(22, 22);
    Scene scene(background.clone());
    scene.random.draws = { LargestDraw, LargestDraw };
    scene.animation.StampNext();
    ASSERT_EQ(scene.animation.stampX(), -10);
    ASSERT_EQ(scene.animation.stampY(), -10);

    Surface mask = LoadSprite(SpriteImage::Mask);
    Surface sprite = LoadSprite(SpriteImage::Sprite1);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x) {
            Pixel stamped
                = (~mask.pixel(x + 10, y + 10) | background.pixel(x, y)) & sprite.pixel(x + 10, y + 10);
            ASSERT_EQ(scene.scene().pixel(x, y), stamped | 0xFF000000u) << "at (" << x << ", " << y << ")";
        }
}

TEST(StampNext, PlaceKeepsTheStampInsideTheScene)
{
    struct Case {
        int width;
        float draw;
        int expectedX;
    };
    const Case cases[] = {
        { 480, 0.0f, 0 },
        { 480, LargestDraw, 447 },
        { 480, 0.5f, 224 },
        { 33, 0.0f, 0 },
        { 33, LargestDraw, 0 },
        { 32, 0.0f, 0 },
        { 32, LargestDraw, 0 },
        { 20, 0.0f, 0 },
        { 20, 0.5f, -6 },
        { 20, LargestDraw, -12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + ", draw " + std::to_string(c.draw));
        Scene scene(Background(c.width, 40));
        scene.random.draws = { c.draw, 0.0f };
        scene.animation.StampNext();
        EXPECT_EQ(scene.animation.stampX(), c.expectedX);
        EXPECT_EQ(scene.animation.stampY(), 0);
    }
}

TEST(StampNext, CyclesThroughTheThreeImagesAcrossClears)
{
    Scene scene(Surface::Filled(64, 64, White));
    const SpriteImage expected[] = { SpriteImage::Sprite1, SpriteImage::Sprite2, SpriteImage::Sprite3,
        SpriteImage::Sprite1, SpriteImage::Sprite2 };
    EXPECT_EQ(scene.animation.spriteNo(), 0);
    for (int stamp = 0; stamp < 5; ++stamp) {
        SCOPED_TRACE("stamp " + std::to_string(stamp + 1));
        scene.animation.ClearPicture();
        scene.StampAt(16, 16);
        EXPECT_EQ(scene.animation.spriteNo(), stamp % 3 + 1);
        Surface stamped = Surface::Create(SpriteSize, SpriteSize);
        BitBlt(&stamped, 0, 0, SpriteSize, SpriteSize, scene.picBack.hDC(), 16, 16, SRCCOPY);
        EXPECT_TRUE(stamped == LoadSprite(expected[stamp]));
    }
}

TEST(StampNext, ReseedsFromTheClockOnEveryTickAndPresents)
{
    Scene scene(Background(100, 100));
    for (int tick = 0; tick < 3; ++tick)
        scene.animation.StampNext();
    ASSERT_EQ(scene.clock.readings.size(), 3u);
    EXPECT_EQ(scene.random.seeds, scene.clock.readings);
    EXPECT_EQ(scene.picBack.box.refreshCount(), 3);
}

// A window repaints only what the scene records as changed: a blit whose
// operation keeps every pixel of the scene records nothing.
TEST(StampNext, RecordsAsChangedOnlyWhatItsBlitsChange)
{
    constexpr std::uint32_t KeepScene = 0x00AA0029;
    struct Case {
        const char* name;
        StampOperations operations;
        Rect changed;
    };
    const Case cases[] = {
        { "the program's pairing", {}, { 40, 30, SpriteSize, SpriteSize } },
        { "the mask's blit alone", { MERGEPAINT, KeepScene }, { 40, 30, SpriteSize, SpriteSize } },
        { "the image's blit alone", { KeepScene, SRCAND }, { 40, 30, SpriteSize, SpriteSize } },
        { "neither", { KeepScene, KeepScene }, {} },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Scene scene(Background(100, 80), "/nonexistent/back.jpg", test.operations);
        (void)scene.picBack.hDC()->takeDamage();
        scene.StampAt(40, 30);
        EXPECT_EQ(scene.picBack.hDC()->takeDamage(), test.changed);
    }
}

TEST(ClearPicture, RestoresTheBackgroundExactlyAfterManyStamps)
{
    Surface background = Background(300, 200);
    Scene scene(background.clone());
    SplitMixRandom random;
    StampingAnimation animation(
        { scene.picBack, scene.picBuff, scene.Mask, scene.Sprite1, scene.Sprite2, scene.Sprite3 },
        scene.clock, random, "");
    for (int tick = 0; tick < 2000; ++tick)
        animation.StampNext();
    ASSERT_FALSE(scene.scene() == background);
    animation.ClearPicture();
    EXPECT_TRUE(scene.scene() == background);
    EXPECT_EQ(scene.picBack.box.refreshCount(), 2001);
    EXPECT_TRUE(scene.picBuff.surface() == background);
}

// Made at once or deferred, and whatever comes first after a deferred copy, picBuff
// ends up holding the picture as loaded.
TEST(LoadBackground, PutsThePictureAndAnUntouchedCopyInPlace)
{
    using UntouchedCopy = StampingAnimation::UntouchedCopy;
    const Surface loaded = LoadPicture(TAMBERLOW_ASSETS "/back.jpg");
    struct Case {
        const char* name;
        UntouchedCopy copy;
        void (*first)(StampingAnimation&);
    };
    const Case cases[] = {
        { "at once", UntouchedCopy::Now, [](StampingAnimation&) {} },
        { "deferred, then made", UntouchedCopy::Deferred,
            [](StampingAnimation& animation) { animation.CopyBackground(); } },
        { "deferred, then a stamp", UntouchedCopy::Deferred,
            [](StampingAnimation& animation) { animation.StampNext(); } },
        { "deferred, then a clear", UntouchedCopy::Deferred,
            [](StampingAnimation& animation) { animation.ClearPicture(); } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Scene scene(Surface::Filled(480, 360, Black), TAMBERLOW_ASSETS "/back.jpg");
        scene.animation.LoadBackground(test.copy);
        EXPECT_EQ(scene.picBack.ScaleWidth(), 480.0f);
        EXPECT_EQ(scene.picBack.ScaleHeight(), 360.0f);
        EXPECT_TRUE(scene.scene() == loaded);
        test.first(scene.animation);
        scene.animation.CopyBackground();
        EXPECT_TRUE(scene.picBuff.surface() == loaded);
    }
}

TEST(LoadBackground, FailsWithTheLoadersReason)
{
    Scene scene(Surface::Filled(480, 360, Black), "/nonexistent/back.jpg");
    try {
        scene.animation.LoadBackground();
        FAIL() << "a missing background loaded";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/back.jpg"), std::string::npos) << error.what();
    }
}

// Under AddressSanitizer a failed allocation returns null, as malloc does, so that
// running out of memory takes the program's own way.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

#ifndef _WIN32
// LoadBackground in a child process whose address space may grow by only
// headroom bytes: its error, "no error", or why the limit did not take.
std::string LoadBackgroundWithHeadroom(const std::filesystem::path& file, std::size_t headroom)
{
    return test::InChildProcess([&] {
        Scene scene(Surface::Filled(480, 360, Black), file);
        if (std::string notLimited = test::LimitAddressSpaceGrowth(headroom); !notLimited.empty())
            return notLimited;
        try {
            scene.animation.LoadBackground();
        } catch (const Error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    });
}
#endif

// A flat 4096 x 4096 picture takes 64 MiB a surface.
TEST(LoadBackground, RunningOutOfMemoryNamesTheFileAndTheSize)
{
#ifdef _WIN32
    GTEST_SKIP() << test::NoChildProcess;
#else
    const std::filesystem::path file = TAMBERLOW_TEST_DATA "/flat-4096x4096.jpg";
    const std::string noMemory = "Cannot load the picture \"" + file.string()
        + "\": there is not enough memory for a 4096 × 4096 picture.";
    constexpr std::size_t MiB = std::size_t(1) << 20;
    struct Case {
        const char* name;
        std::size_t headroom;
        std::string message;
    };
    const Case cases[] = {
        { "room for neither", 32 * MiB, noMemory },
        { "room for the picture, not its untouched copy", 100 * MiB, noMemory },
        { "room for both", 200 * MiB, "no error" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string message = LoadBackgroundWithHeadroom(file, test.headroom);
        if (message == test::LimitNotApplied)
            GTEST_SKIP() << "this system accepts a lower address-space limit without applying it, "
                            "so running out of memory cannot be brought about here";
        EXPECT_EQ(message, test.message);
    }
#endif
}

TEST(GuardedArithmetic, OutOfRangeScenesEndInAnErrorNotAStamp)
{
    const float sizes[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 3e9f };
    for (float size : sizes) {
        SCOPED_TRACE("width " + std::to_string(size));
        Scene scene(Background(64, 64));
        scene.picBack.width = size;
        scene.random.draws = { LargestDraw, 0.5f };
        EXPECT_THROW(scene.animation.StampNext(), Error);
        EXPECT_TRUE(scene.scene() == scene.picBuff.surface());
        EXPECT_THROW(scene.animation.ClearPicture(), Error);
    }
}

TEST(GuardedArithmetic, ConversionsAndIncrementAtTheirLimits)
{
    EXPECT_EQ(FloorToInt32(-0.5), -1);
    EXPECT_EQ(FloorToInt32(2147483647.9), 2147483647);
    EXPECT_EQ(FloorToInt32(-2147483648.0), std::numeric_limits<std::int32_t>::min());
    EXPECT_THROW((void)FloorToInt32(2147483648.0), Error);
    EXPECT_THROW((void)FloorToInt32(-2147483648.5), Error);
    EXPECT_EQ(RoundToInt32(2.5), 2);
    EXPECT_EQ(RoundToInt32(3.5), 4);
    EXPECT_EQ(RoundToInt32(-2.5), -2);
    EXPECT_THROW((void)RoundToInt32(2147483647.5), Error);
    EXPECT_THROW((void)RoundToInt32(std::nan("")), Error);
    EXPECT_THROW((void)CheckedProduct(1e300, 1e300), Error);
    EXPECT_THROW((void)CheckedProduct(0.0, std::numeric_limits<double>::infinity()), Error);
    EXPECT_EQ(CheckedIncrement(254), 255);
    EXPECT_THROW((void)CheckedIncrement(255), Error);
}

TEST(SplitMixRandom, DrawsUniformlyBelowOne)
{
    SplitMixRandom random;
    constexpr int Draws = 200000;
    int buckets[10] = {};
    for (int i = 0; i < Draws; ++i) {
        if (i % 1000 == 0)
            random.Reseed(float(i));
        float value = random.Next();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        ++buckets[int(value * 10)];
    }
    for (int count : buckets)
        EXPECT_NEAR(count, Draws / 10, Draws / 100);
}

TEST(SplitMixRandom, ReseedingFoldsIntoTheRunningState)
{
    SplitMixRandom random;
    random.Reseed(12.5f);
    float first = random.Next();
    random.Reseed(12.5f);
    EXPECT_NE(random.Next(), first);

    SplitMixRandom fresh, again;
    fresh.Reseed(12.5f);
    again.Reseed(12.5f);
    EXPECT_EQ(fresh.Next(), again.Next());
}
