// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Surface.h"

#include <cstdint>
#include <span>

namespace tamberlow {

// Decodes a Windows bitmap file. Never reads outside bytes; throws Error with the
// reason for anything malformed or of a kind it does not read, or too large for a
// machine of physicalMemory bytes.
[[nodiscard]] Surface DecodeBmp(std::span<const std::uint8_t> bytes, std::int64_t physicalMemory);

} // namespace tamberlow
