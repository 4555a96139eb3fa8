// SPDX-License-Identifier: MIT
#include "engine/Surface.h"

#include <gtest/gtest.h>
#include <utility>

using namespace tamberlow;

namespace {

void ExpectEmpty(Surface& surface)
{
    EXPECT_EQ(surface.width(), 0);
    EXPECT_EQ(surface.height(), 0);
    EXPECT_TRUE(surface.empty());
    EXPECT_TRUE(surface.takeDamage().empty());
    EXPECT_TRUE(surface.clone().empty());
    EXPECT_TRUE(surface == Surface());
    surface.fill(White);
    EXPECT_TRUE(surface.takeDamage().empty());
}

} // namespace

TEST(Surface, AMovedFromSurfaceIsEmpty)
{
    const Surface red = Surface::Filled(5, 3, Rgb(255, 0, 0));

    Surface moved = red.clone();
    Surface constructed(std::move(moved));
    EXPECT_TRUE(constructed == red);
    EXPECT_EQ(constructed.takeDamage(), (Rect { 0, 0, 5, 3 }));
    ExpectEmpty(moved);

    Surface assigned = Surface::Filled(2, 2, Black);
    assigned = std::move(constructed);
    EXPECT_TRUE(assigned == red);
    ExpectEmpty(constructed);
}
