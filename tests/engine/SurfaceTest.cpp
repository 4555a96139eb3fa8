// SPDX-License-Identifier: MIT
#include "engine/Surface.h"

#include "engine/Error.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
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

// 65,536 × 65,536 pixels of four bytes are 2^34 bytes, which a 32-bit size_t
// would take for none at all.
TEST(Surface, APictureLargerThanTheAddressSpaceIsRefused)
{
    if (sizeof(std::size_t) > 4)
        GTEST_SKIP() << "a 64-bit size_t counts the bytes of any picture";
    try {
        (void)Surface::Create(65536, 65536);
        ADD_FAILURE() << "a 65536 × 65536 surface was made";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "there is not enough memory for a 65536 × 65536 picture");
    }
}
