// SPDX-License-Identifier: MIT
#include "engine/MemoryScene.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace tamberlow;

namespace {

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

    MemoryScene scene;
    TickClock clock(36000);
    SplitMixRandom random;
    StampingAnimation animation(scene.surfaces(), clock, random, TAMBERLOW_ASSETS "/back.jpg");
    animation.LoadBackground();
    const Surface background = scene.picBuff.surface().clone();

    long residentAfterFirstClear = 0;
    for (int stamp = 1; stamp <= Stamps; ++stamp) {
        animation.StampNext();
        ASSERT_EQ(animation.spriteNo(), (stamp - 1) % 3 + 1);
        if (stamp % StampsBetweenClears == 0) {
            ASSERT_NE(scene.picBack.surface(), background) << "stamps should have changed the scene";
            animation.ClearPicture();
            ASSERT_EQ(scene.picBack.surface(), background) << "the clear after stamp " << stamp;
            if (stamp == StampsBetweenClears)
                residentAfterFirstClear = StatusKiB("RssAnon");
        }
    }
    ASSERT_EQ(scene.picBuff.surface(), background) << "the untouched copy was drawn on";

    long residentAtEnd = StatusKiB("RssAnon");
    std::cout << "Anonymous resident memory after the first clear " << residentAfterFirstClear
              << " KiB, at the end " << residentAtEnd << " KiB, peak " << StatusKiB("VmHWM") << " KiB\n";
    EXPECT_LE(residentAtEnd - residentAfterFirstClear, 64) << "memory grew while stamping";
}
