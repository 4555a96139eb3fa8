// SPDX-License-Identifier: MIT
#pragma once

#include "engine/PictureBox.h"
#include "engine/Sprites.h"
#include "engine/Stamping.h"

namespace tamberlow {

// The animation's six picture boxes as images in memory, with the four sprites
// loaded: the engine without a window, for the renderer, tests and benchmarks.
struct MemoryScene {
    MemoryPictureBox picBack;
    MemoryPictureBox picBuff;
    MemoryPictureBox Mask { LoadSprite(SpriteImage::Mask) };
    MemoryPictureBox Sprite1 { LoadSprite(SpriteImage::Sprite1) };
    MemoryPictureBox Sprite2 { LoadSprite(SpriteImage::Sprite2) };
    MemoryPictureBox Sprite3 { LoadSprite(SpriteImage::Sprite3) };

    [[nodiscard]] StampingSurfaces surfaces()
    {
        return { picBack, picBuff, Mask, Sprite1, Sprite2, Sprite3 };
    }
};

} // namespace tamberlow
