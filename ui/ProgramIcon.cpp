// SPDX-License-Identifier: MIT
#include "ui/ProgramIcon.h"

#include "engine/Sprites.h"

namespace tamberlow {

QImage ProgramIcon()
{
    const Surface sprite = LoadSprite(SpriteImage::Sprite1);
    const Surface mask = LoadSprite(SpriteImage::Mask);
    QImage icon(sprite.width(), sprite.height(), QImage::Format_ARGB32);
    for (int y = 0; y < sprite.height(); ++y) {
        for (int x = 0; x < sprite.width(); ++x) {
            // The mask is black on the disc and white around it, with a soft rim between.
            int opacity = 255 - Red(mask.pixel(x, y));
            Pixel colour = sprite.pixel(x, y);
            icon.setPixel(x, y, qRgba(Red(colour), Green(colour), Blue(colour), opacity));
        }
    }
    return icon;
}

} // namespace tamberlow
