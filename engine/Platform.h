// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace tamberlow {

// The time of day, as the animation reads it on every tick.
class Clock {
public:
    virtual ~Clock() = default;
    // Local time in seconds since midnight, with its fraction.
    [[nodiscard]] virtual float SecondsSinceMidnight() = 0;
};

class LocalClock final : public Clock {
public:
    [[nodiscard]] float SecondsSinceMidnight() override;
};

// A clock whose every reading is one 10 ms timer tick after the last, from a
// given time of day: the running animation's clock, made repeatable.
class TickClock final : public Clock {
public:
    explicit TickClock(double start)
        : start_(start)
    {
    }
    [[nodiscard]] float SecondsSinceMidnight() override { return float(start_ + 0.01 * double(ticks_++)); }

private:
    double start_;
    long long ticks_ = 0;
};

// A pseudo-random generator that is reseeded from the clock on every tick.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Folds the seed into the running state; the same seed twice does not repeat a sequence.
    virtual void Reseed(float seed) = 0;
    // Uniform over [0, 1), never 1.
    [[nodiscard]] virtual float Next() = 0;
};

// SplitMix64: a 64-bit counter stepped by a fixed odd constant and scrambled on output.
class SplitMixRandom final : public RandomSource {
public:
    void Reseed(float seed) override;
    [[nodiscard]] float Next() override;

private:
    std::uint64_t state_ = 0x853C49E6748FEA9Bu;
};

} // namespace tamberlow
