// SPDX-License-Identifier: MIT
#include "engine/Sprites.h"

#include "engine/Bmp.h"
#include "engine/PictureLimits.h"
#include "sprite_bitmaps.h"

namespace tamberlow {

std::span<const std::uint8_t> SpriteBitmap(SpriteImage image)
{
    switch (image) {
    case SpriteImage::Mask:
        return bitmaps::Mask();
    case SpriteImage::Sprite1:
        return bitmaps::Sprite1();
    case SpriteImage::Sprite2:
        return bitmaps::Sprite2();
    case SpriteImage::Sprite3:
        return bitmaps::Sprite3();
    }
    return {};
}

Surface LoadSprite(SpriteImage image)
{
    return DecodeBmp(SpriteBitmap(image), PhysicalMemoryBytes());
}

} // namespace tamberlow
