// SPDX-License-Identifier: MIT
#include "engine/GuardedArithmetic.h"

#include "engine/Error.h"

#include <cmath>
#include <limits>

namespace tamberlow {

double CheckedProduct(double a, double b)
{
    double product = a * b;
    if (!std::isfinite(product))
        throw Error("Overflow: a stamp position is not a finite number.");
    return product;
}

namespace {

    bool FitsInt32(double value)
    {
        return value >= double(std::numeric_limits<std::int32_t>::min())
            && value <= double(std::numeric_limits<std::int32_t>::max());
    }

} // namespace

std::int32_t FloorToInt32(double value)
{
    double floored = std::floor(value);
    if (!FitsInt32(floored))
        throw Error("Overflow: a stamp position does not fit in 32 bits.");
    return std::int32_t(floored);
}

std::int32_t RoundToInt32(double value)
{
    // nearbyint rounds halves to even in the default rounding mode.
    double rounded = std::nearbyint(value);
    if (!FitsInt32(rounded))
        throw Error("Overflow: the scene's size does not fit in 32 bits.");
    return std::int32_t(rounded);
}

std::uint8_t CheckedIncrement(std::uint8_t value)
{
    if (value == std::numeric_limits<std::uint8_t>::max())
        throw Error("Overflow: the sprite counter passed 255.");
    return std::uint8_t(value + 1);
}

} // namespace tamberlow
