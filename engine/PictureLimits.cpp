// SPDX-License-Identifier: MIT
#include "engine/PictureLimits.h"

#include "engine/Error.h"
#include "engine/NumberFormat.h"
#include "engine/Surface.h"

#include <algorithm>
#include <limits>
#include <string>

namespace tamberlow {

namespace {

    constexpr std::uint64_t MiB = 1 << 20;

    // Whether a + b > limit, where a + b may be more than 64 bits hold.
    bool SumExceeds(std::uint64_t a, std::uint64_t b, std::uint64_t limit)
    {
        return a > limit || b > limit - a;
    }

    // a + b in MiB, rounded up, where a + b may be more than 64 bits hold.
    std::uint64_t SumInMiB(std::uint64_t a, std::uint64_t b)
    {
        return a / MiB + b / MiB + (a % MiB + b % MiB + MiB - 1) / MiB;
    }

} // namespace

void CheckPictureSize(std::string_view kind, std::int64_t width, std::int64_t height,
    std::int64_t decoderBytes, std::int64_t physicalMemory)
{
    std::string size = std::to_string(width) + " × " + std::to_string(height) + " pixels";
    if (width < 1 || height < 1)
        throw Error("the " + std::string(kind) + " is " + size + "; a picture needs at least 1 × 1");
    // A surface counts its sides in ints.
    constexpr std::int64_t MaxSide = std::numeric_limits<int>::max();
    if (width > MaxSide || height > MaxSide)
        throw Error("the " + std::string(kind) + " is " + size + ", more than the " + WithThousands(MaxSide)
            + " a side can have");
    // Sides below 2^31 make fewer than 2^62 pixels, whose bytes 64 bits hold. At the
    // peak, beside the picture is the larger of the decoder's part and the copy.
    std::uint64_t picture = std::uint64_t(width) * std::uint64_t(height) * sizeof(Pixel);
    std::uint64_t beside = std::max(std::uint64_t(decoderBytes), picture);
    auto memory = std::uint64_t(std::max<std::int64_t>(physicalMemory, 0));
    if (SumExceeds(picture, beside, memory / 2))
        throw Error("the " + std::string(kind) + " is " + size + ", and loading it needs "
            + WithThousands(SumInMiB(picture, beside)) + " MiB, more than half of this machine's "
            + WithThousands(memory / MiB) + " MiB of memory");
}

} // namespace tamberlow
