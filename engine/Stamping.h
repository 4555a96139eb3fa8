// SPDX-License-Identifier: MIT
#pragma once

#include "engine/PictureBox.h"
#include "engine/Platform.h"

#include <cstdint>
#include <filesystem>

namespace tamberlow {

// The six picture boxes the animation draws with, all owned by its window.
struct StampingSurfaces {
    PictureBox& picBack; // the scene, shown
    PictureBox& picBuff; // an untouched copy of the background, only read
    PictureBox& Mask;
    PictureBox& Sprite1;
    PictureBox& Sprite2;
    PictureBox& Sprite3;
};

// The raster operations of a stamp's two blits: the first copies the mask, the
// second the image. The default is the program's pairing, the one its images fit.
struct StampOperations {
    std::uint32_t mask = MERGEPAINT;
    std::uint32_t image = SRCAND;
};

// The background picture's path: back.jpg in the program's folder.
[[nodiscard]] std::filesystem::path BackgroundPath();

// The stamping animation: a background, and on every tick one lettered disc
// stamped through the mask at a random place, images 1, 2, 3 in turn.
class StampingAnimation {
public:
    StampingAnimation(StampingSurfaces surfaces, Clock& clock, RandomSource& random,
        std::filesystem::path backgroundFile, StampOperations operations = {});

    // When LoadBackground fills picBuff: at once, or by CopyBackground. A window defers
    // it to after its first frame, which copying a camera photo would delay.
    enum class UntouchedCopy { Now, Deferred };

    // Puts the background picture into picBack and an untouched copy into picBuff,
    // or, deferred, the room for it. Throws Error, naming the file, when the picture
    // cannot be loaded or memory cannot hold the copy.
    void LoadBackground(UntouchedCopy copy = UntouchedCopy::Now);

    // Makes the deferred copy, once. The first stamp or clear makes it first if it is
    // still missing.
    void CopyBackground();

    // Stamps the next image at a random place that keeps it inside the scene
    // where the scene is at least 33 pixels across, then presents the scene.
    // Throws Error when the scene's size gives an out-of-range place.
    void StampNext();

    // Copies the untouched background back over the whole scene and presents it.
    void ClearPicture();

    // The image stamped last, 1 to 3; 0 before the first stamp.
    [[nodiscard]] std::uint8_t spriteNo() const { return spriteNo_; }
    // The top-left corner of the latest stamp, in pixels of the scene.
    [[nodiscard]] std::int32_t stampX() const { return stampX_; }
    [[nodiscard]] std::int32_t stampY() const { return stampY_; }

private:
    StampingSurfaces surfaces_;
    Clock& clock_;
    RandomSource& random_;
    std::filesystem::path backgroundFile_;
    StampOperations operations_;
    bool copyPending_ = false;
    std::uint8_t spriteNo_ = 0;
    std::int32_t stampX_ = 0;
    std::int32_t stampY_ = 0;
};

} // namespace tamberlow
