// SPDX-License-Identifier: MIT
#include "engine/Platform.h"

#include "engine/System.h"

#include <cstring>

namespace tamberlow {

float LocalClock::SecondsSinceMidnight()
{
    return float(system::LocalSecondsSinceMidnight());
}

namespace {

    std::uint64_t Scramble(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

} // namespace

void SplitMixRandom::Reseed(float seed)
{
    // Copied rather than std::bit_cast, which the C++ library of Debian 12's emscripten lacks.
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof seed);
    std::memcpy(&bits, &seed, sizeof bits);
    state_ = Scramble(state_ + bits);
}

float SplitMixRandom::Next()
{
    state_ += 0x9E3779B97F4A7C15u;
    // 24 bits fill a float's mantissa exactly, so the largest value is 1 - 2^-24.
    return float(Scramble(state_) >> 40) * 0x1p-24f;
}

} // namespace tamberlow
