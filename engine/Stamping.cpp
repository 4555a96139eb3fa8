// SPDX-License-Identifier: MIT
#include "engine/Stamping.h"

#include "engine/Error.h"
#include "engine/GuardedArithmetic.h"
#include "engine/PictureLoader.h"
#include "engine/Sprites.h"
#include "engine/System.h"

namespace tamberlow {

// Stamps sprites over a background and wipes them off again from an untouched second surface.
// LoadBackground fills both boxes, and copyPending_ records that the second still lacks its
// pixels. Stamping and clearing both make that copy first, then blit into picBack and refresh it.
std::filesystem::path BackgroundPath()
{
    return system::ProgramDirectory() / "back.jpg";
}

StampingAnimation::StampingAnimation(StampingSurfaces surfaces, Clock& clock, RandomSource& random,
    std::filesystem::path backgroundFile, StampOperations operations)
    : surfaces_(surfaces)
    , clock_(clock)
    , random_(random)
    , backgroundFile_(std::move(backgroundFile))
    , operations_(operations)
{
}

void StampingAnimation::LoadBackground(UntouchedCopy copy)
{
    Surface picture = LoadPicture(backgroundFile_);
    Surface untouched;
    // Both surfaces exist before either box changes, so a failure here leaves the boxes as they
    // were.
    try {
        untouched = Surface::Create(picture.width(), picture.height());
    } catch (const Error& error) {
        throw PictureError(backgroundFile_, error.what());
    }
    surfaces_.picBack.SetPicture(std::move(picture));
    surfaces_.picBuff.SetPicture(std::move(untouched));
    copyPending_ = true;
    if (copy == UntouchedCopy::Now)
        CopyBackground();
}

void StampingAnimation::CopyBackground()
{
    if (!copyPending_)
        return;
    const Surface& picture = *surfaces_.picBack.hDC();
    BitBlt(surfaces_.picBuff.hDC(), 0, 0, picture.width(), picture.height(), surfaces_.picBack.hDC(), 0, 0,
        SRCCOPY);
    copyPending_ = false;
}

void StampingAnimation::StampNext()
{
    constexpr std::uint8_t ImageCount = 3;

    // Must precede the blits: a later copy would carry the new disc into the untouched background.
    CopyBackground();
    random_.Reseed(clock_.SecondsSinceMidnight());
    stampX_
        = FloorToInt32(CheckedProduct(random_.Next(), double(surfaces_.picBack.ScaleWidth()) - SpriteSize));
    stampY_
        = FloorToInt32(CheckedProduct(random_.Next(), double(surfaces_.picBack.ScaleHeight()) - SpriteSize));

    // From 3 the count goes to 4 and wraps to 1; the initial 0 makes image 1 the first.
    spriteNo_ = CheckedIncrement(spriteNo_);
    if (spriteNo_ > ImageCount)
        spriteNo_ = 1;
    PictureBox& sprite = spriteNo_ == 1 ? surfaces_.Sprite1
        : spriteNo_ == 2                ? surfaces_.Sprite2
                                        : surfaces_.Sprite3;

    // The mask must go first. With the default operations a black mask pixel turns the scene
    // white, so the AND then leaves just the image's pixel; a white one keeps the scene, provided
    // the image is white there too.
    BitBlt(surfaces_.picBack.hDC(), stampX_, stampY_, SpriteSize, SpriteSize, surfaces_.Mask.hDC(), 0, 0,
        operations_.mask);
    BitBlt(surfaces_.picBack.hDC(), stampX_, stampY_, SpriteSize, SpriteSize, sprite.hDC(), 0, 0,
        operations_.image);
    surfaces_.picBack.Refresh();
}

void StampingAnimation::ClearPicture()
{
    // Without this, clearing while the copy is pending would put picBuff's unwritten pixels on the
    // scene.
    CopyBackground();
    HDC scene = surfaces_.picBack.hDC();
    std::int32_t width = RoundToInt32(surfaces_.picBack.ScaleWidth());
    std::int32_t height = RoundToInt32(surfaces_.picBack.ScaleHeight());
    BitBlt(scene, 0, 0, width, height, surfaces_.picBuff.hDC(), 0, 0, SRCCOPY);
    surfaces_.picBack.Refresh();
}

} // namespace tamberlow
