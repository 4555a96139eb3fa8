// SPDX-License-Identifier: MIT
#pragma once

#include "engine/BitBlt.h"
#include "engine/Surface.h"

namespace tamberlow {

// What the engine needs of a control that owns a surface: its drawing handle,
// its size in pixels, presenting it, and giving it a picture.
class PictureBox {
public:
    virtual ~PictureBox() = default;

    [[nodiscard]] virtual HDC hDC() = 0;
    [[nodiscard]] virtual float ScaleWidth() const = 0;
    [[nodiscard]] virtual float ScaleHeight() const = 0;

    // Shows the surface's current contents on screen, if it is shown at all.
    virtual void Refresh() = 0;

    // Re-initialises the surface with the picture at (0, 0); the box sizes itself to it.
    virtual void SetPicture(Surface picture) = 0;
};

// A picture box that is only an image in memory, for running the engine without a window.
class MemoryPictureBox final : public PictureBox {
public:
    explicit MemoryPictureBox(Surface initial = {})
        : surface_(std::move(initial))
    {
    }

    [[nodiscard]] HDC hDC() override { return &surface_; }
    [[nodiscard]] float ScaleWidth() const override { return float(surface_.width()); }
    [[nodiscard]] float ScaleHeight() const override { return float(surface_.height()); }
    void Refresh() override { ++refreshCount_; }
    void SetPicture(Surface picture) override { surface_ = std::move(picture); }

    [[nodiscard]] const Surface& surface() const { return surface_; }
    [[nodiscard]] int refreshCount() const { return refreshCount_; }

private:
    Surface surface_;
    int refreshCount_ = 0;
};

} // namespace tamberlow
