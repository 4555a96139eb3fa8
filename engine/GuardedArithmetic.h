// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace tamberlow {

// The animation's arithmetic is checked: a value out of range is an Error that
// ends the program rather than a stamp in the wrong place.

// a * b, failing when the product is not a finite number.
[[nodiscard]] double CheckedProduct(double a, double b);

// floor(value) as a signed 32-bit integer, failing when it does not fit.
[[nodiscard]] std::int32_t FloorToInt32(double value);

// value rounded to the nearest integer, halves to even, failing when it does not fit.
[[nodiscard]] std::int32_t RoundToInt32(double value);

// value + 1, failing past 255.
[[nodiscard]] std::uint8_t CheckedIncrement(std::uint8_t value);

} // namespace tamberlow
