// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Surface.h"

#include <cstdint>
#include <span>

namespace tamberlow {

// The four 32 x 32 images the program carries: a black disc on white that masks,
// and three lettered discs on white that are stamped through it.
enum class SpriteImage { Mask, Sprite1, Sprite2, Sprite3 };

constexpr int SpriteSize = 32;

// The image's bitmap file, as embedded in the program.
[[nodiscard]] std::span<const std::uint8_t> SpriteBitmap(SpriteImage image);

// The image decoded.
[[nodiscard]] Surface LoadSprite(SpriteImage image);

} // namespace tamberlow
