#include "engine/Sprites.h"
#include "engine/Stamping.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace tamberlow;

namespace {

// A clock that advances one 10 ms tick at every reading, as the running timer would.
class TickingClock final : public Clock {
public:
    float SecondsSinceMidnight() override { return float(36000.0 + 0.01 * double(ticks_++)); }

private:
    long long ticks_ = 0;
};

// A field of /proc/self/status in KiB, such as RssAnon (heap and stacks) or VmHWM.
long StatusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

} // namespace

TEST(Soak, AMillionStampsRestoreExactlyAtEveryClearWithFlatMemory)
{
    constexpr int Stamps = 1'000'000;
    constexpr int StampsBetweenClears = 10'000;

    MemoryPictureBox picBack, picBuff;
    MemoryPictureBox Mask(LoadSprite(SpriteImage::Mask));
    MemoryPictureBox Sprite1(LoadSprite(SpriteImage::Sprite1));
    MemoryPictureBox Sprite2(LoadSprite(SpriteImage::Sprite2));
    MemoryPictureBox Sprite3(LoadSprite(SpriteImage::Sprite3));
    TickingClock clock;
    SplitMixRandom random;
    StampingAnimation animation(
        { picBack, picBuff, Mask, Sprite1, Sprite2, Sprite3 }, clock, random, TAMBERLOW_ASSETS "/back.jpg");
    animation.LoadBackground();
    const Surface background = picBuff.surface().clone();

    long residentAfterFirstClear = 0;
    for (int stamp = 1; stamp <= Stamps; ++stamp) {
        animation.StampNext();
        ASSERT_EQ(animation.spriteNo(), (stamp - 1) % 3 + 1);
        if (stamp % StampsBetweenClears == 0) {
            ASSERT_NE(picBack.surface(), background) << "stamps should have changed the scene";
            animation.ClearPicture();
            ASSERT_EQ(picBack.surface(), background) << "the clear after stamp " << stamp;
            if (stamp == StampsBetweenClears)
                residentAfterFirstClear = StatusKiB("RssAnon");
        }
    }
    ASSERT_EQ(picBuff.surface(), background) << "the untouched copy was drawn on";

    long residentAtEnd = StatusKiB("RssAnon");
    std::cout << "Anonymous resident memory after the first clear " << residentAfterFirstClear << " KiB, at the end "
              << residentAtEnd << " KiB, peak " << StatusKiB("VmHWM") << " KiB\n";
    EXPECT_LE(residentAtEnd - residentAfterFirstClear, 64) << "memory grew while stamping";
}
