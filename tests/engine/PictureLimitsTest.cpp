// SPDX-License-Identifier: MIT
#include "engine/PictureLimits.h"

#include "engine/Error.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

using namespace tamberlow;

TEST(PictureLimits, RefusesFromTheHeaderWhatHalfOfMemoryCannotHold)
{
    constexpr std::int64_t TwoGB = 2'000'000'000;
    constexpr std::int64_t TwoGiB = std::int64_t(2) << 30;
    struct Case {
        std::int64_t width, height, decoderBytes, memory;
        std::string reason;
    };
    const Case cases[] = {
        { 8000, 6000, 0, TwoGB, "no error" },
        // No limit but memory: 20000 x 14000 on a machine of 16 GiB.
        { 20000, 14000, 0, std::int64_t(16) << 30, "no error" },
        { 16000, 12000, 0, TwoGB,
            "the JPEG picture is 16000 × 12000 pixels, and loading it needs 1,465 MiB, more than half of "
            "this "
            "machine's 1,907 MiB of memory" },
        // Two surfaces of 4 bytes a pixel in exactly half of 2 GiB, and one row more.
        { 16384, 8192, 0, TwoGiB, "no error" },
        { 16384, 8193, 0, TwoGiB,
            "the JPEG picture is 16384 × 8193 pixels, and loading it needs 1,025 MiB, more than half of this "
            "machine's 2,048 MiB of memory" },
        // What the decoder holds beside the picture, here a progressive 4:4:4
        // JPEG's coefficients, counts where it is more than the untouched copy.
        { 8000, 8000, 8000 * 8000 * 6, TwoGiB / 2,
            "the JPEG picture is 8000 × 8000 pixels, and loading it needs 611 MiB, more than half of this "
            "machine's 1,024 MiB of memory" },
        { 8000, 8000, 8000 * 8000 * 3, TwoGiB / 2, "no error" },
        { 0, 10, 0, TwoGiB, "the JPEG picture is 0 × 10 pixels; a picture needs at least 1 × 1" },
        // Sums past what a double holds exactly: one byte over half, and just half.
        { 134217728, 134217728, (std::int64_t(1) << 56) + 1, std::int64_t(1) << 58,
            "the JPEG picture is 134217728 × 134217728 pixels, and loading it needs 137,438,953,473 MiB, "
            "more than half of this machine's 274,877,906,944 MiB of memory" },
        { 134217728, 134217728, std::int64_t(1) << 56, std::int64_t(1) << 58, "no error" },
        // Sides a BMP header may give, whose bytes overflow 64-bit integers.
        { 2147483647, 2147483647, 0, TwoGiB,
            "the JPEG picture is 2147483647 × 2147483647 pixels, and loading it needs 35,184,372,056,065 "
            "MiB, "
            "more than half of this machine's 2,048 MiB of memory" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + " × " + std::to_string(test.height));
        std::string reason = "no error";
        try {
            CheckPictureSize("JPEG picture", test.width, test.height, test.decoderBytes, test.memory);
        } catch (const Error& error) {
            reason = error.what();
        }
        EXPECT_EQ(reason, test.reason);
    }
}
