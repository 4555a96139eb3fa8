// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Surface.h"

#include <cstdint>
#include <span>

namespace tamberlow {

// Decodes a JPEG with libjpeg, upright as its Exif orientation says: every kind
// libjpeg reads, to the pixels djpeg writes for it. Throws Error with the reason
// when the pixels are damaged or missing, the JPEG is of a kind libjpeg does not
// read, or the picture is too large for a machine of physicalMemory bytes.
[[nodiscard]] Surface DecodeJpeg(std::span<const std::uint8_t> jpeg, std::int64_t physicalMemory);

} // namespace tamberlow
