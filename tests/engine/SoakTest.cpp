// SPDX-License-Identifier: MIT
#include "ProcessMemory.h"
#include "engine/MemoryScene.h"

#include <gtest/gtest.h>
#include <string>

using namespace tamberlow;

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

    std::int64_t ownAfterFirstClear = 0;
    for (int stamp = 1; stamp <= Stamps; ++stamp) {
        animation.StampNext();
        ASSERT_EQ(animation.spriteNo(), (stamp - 1) % 3 + 1);
        if (stamp % StampsBetweenClears == 0) {
            ASSERT_NE(scene.picBack.surface(), background) << "stamps should have changed the scene";
            animation.ClearPicture();
            ASSERT_EQ(scene.picBack.surface(), background) << "the clear after stamp " << stamp;
            if (stamp == StampsBetweenClears)
                ownAfterFirstClear = test::MemoryOfThisProcess().own;
        }
    }
    ASSERT_EQ(scene.picBuff.surface(), background) << "the untouched copy was drawn on";

    test::ProcessMemory atEnd = test::MemoryOfThisProcess();
    std::cout << "The process's own memory after the first clear " << ownAfterFirstClear / 1024
              << " KiB, at the end " << atEnd.own / 1024 << " KiB; peak resident "
              << atEnd.peakResident / 1024 << " KiB\n";
    if (ownAfterFirstClear == 0)
        GTEST_SKIP() << "the scenes were checked, but this system does not count a process's own memory "
                        "(Wine's PrivateUsage reads 0), so its growth cannot be checked";
    EXPECT_LE(atEnd.own - ownAfterFirstClear, 64 * 1024) << "memory grew while stamping";
}
