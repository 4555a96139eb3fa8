// SPDX-License-Identifier: MIT
#pragma once

#include "engine/PictureBox.h"
#include "win/Gdi.h"

#include <windows.h>

namespace tamberlow {

// A picture box shown on screen: a child window painting the surface it owns
// from a DIB section that holds the part of the picture in view, at the
// window's DPI, each pixel of the picture a block of screen pixels. Drawing into
// the surface shows only when the box is refreshed, and then only what changed.
// Screen readers know it by the window's text.
class PictureBoxWindow final : public PictureBox {
public:
    // The window class, for CreateControls; registered by the first box made.
    static const wchar_t* ClassName();

    PictureBoxWindow() = default;
    PictureBoxWindow(const PictureBoxWindow&) = delete;
    PictureBoxWindow& operator=(const PictureBoxWindow&) = delete;

    [[nodiscard]] HDC hDC() override { return &surface_; }
    // The picture's size in its own pixels.
    [[nodiscard]] float ScaleWidth() const override { return float(surface_.width()); }
    [[nodiscard]] float ScaleHeight() const override { return float(surface_.height()); }
    void Refresh() override;
    void SetPicture(Surface picture) override;

    // Takes over the window, made of ClassName.
    void Attach(HWND window);

    // Sizes the box to its picture at dpi, cut off where the rectangle that may
    // show it ends; a box without a picture fills it.
    void Fit(const RECT& view, UINT dpi);

    [[nodiscard]] HWND window() const { return window_; }
    [[nodiscard]] const Surface& surface() const { return surface_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint(HWND window);
    // Makes the DIB section for the part in view, and fills it.
    void Show();
    // Copies the picture's rectangle into the DIB section, scaled.
    void Copy(Rect damage);

    HWND window_ = nullptr;
    Surface surface_;
    RECT view_ {};
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    GdiObject<HBITMAP> shown_;
    Pixel* shownPixels_ = nullptr;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
};

} // namespace tamberlow
