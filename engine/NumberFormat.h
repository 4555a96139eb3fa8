// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace tamberlow {

// value in decimal, its digits grouped in threes by commas: "1,048,576".
[[nodiscard]] std::string WithThousands(std::uint64_t value);

} // namespace tamberlow
