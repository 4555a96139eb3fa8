// SPDX-License-Identifier: MIT
#include "win/PictureBoxWindow.h"

#include <algorithm>
#include <cstring>
#include <windowsx.h>

namespace tamberlow {

namespace {

    // The first screen pixel at or after the picture's x, at dpi.
    int ScreenPixel(int x, UINT dpi)
    {
        // Rounds up, where PicturePixel rounds down, so the two agree on where a picture pixel
        // starts. At 144 dots per inch, pixels 0, 1 and 2 start at screen pixels 0, 2 and 3. The
        // 64-bit product can't overflow.
        return int((std::int64_t(x) * dpi + USER_DEFAULT_SCREEN_DPI - 1) / USER_DEFAULT_SCREEN_DPI);
    }

    // The picture's pixel that the screen pixel x shows, at dpi.
    int PicturePixel(int x, UINT dpi)
    {
        return int(std::int64_t(x) * USER_DEFAULT_SCREEN_DPI / dpi);
    }

} // namespace

const wchar_t* PictureBoxWindow::ClassName()
{
    // The class is registered once, on the first call, so a window of this class has to be created
    // with the name got from here.
    static const wchar_t* const name = [] {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = L"TamberlowPictureBox";
        RegisterClassExW(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

void PictureBoxWindow::Attach(HWND window)
{
    window_ = window;
    // The window keeps a bare pointer to this object, which must therefore stay at its address
    // while the window can still get messages.
    SetWindowLongPtrW(window_, GWLP_USERDATA, LONG_PTR(this));
}

LRESULT CALLBACK PictureBoxWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* box = reinterpret_cast<PictureBoxWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages sent before Attach, such as those during creation, find no box and get the default
    // handling.
    if (box != nullptr) {
        switch (message) {
            HANDLE_MSG(window, WM_PAINT, box->OnPaint);
        case WM_ERASEBKGND:
            // Painting covers the whole box.
            return TRUE;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void PictureBoxWindow::OnPaint(HWND window)
{
    // Made even when there is nothing to show: BeginPaint clears the area to be painted, and
    // without it Windows would go on sending WM_PAINT.
    PaintDC paint(window);
    if (shownPixels_ == nullptr)
        return;
    // The bitmap is as large as the client area, so the same coordinates serve for both sides of
    // the copy.
    MemoryDC shown(paint.get(), shown_.get());
    const RECT& area = paint.area();
    ::BitBlt(paint.get(), area.left, area.top, area.right - area.left, area.bottom - area.top, shown.get(),
        area.left, area.top, SRCCOPY);
}

void PictureBoxWindow::Refresh()
{
    const Rect damage = surface_.takeDamage();
    if (damage.empty() || shownPixels_ == nullptr)
        return;
    // The bitmap is brought up to date before the area is invalidated, as OnPaint draws from the
    // bitmap alone.
    Copy(damage);
    const RECT screen { ScreenPixel(damage.x, dpi_), ScreenPixel(damage.y, dpi_),
        ScreenPixel(damage.right(), dpi_), ScreenPixel(damage.bottom(), dpi_) };
    InvalidateRect(window_, &screen, FALSE);
}

void PictureBoxWindow::SetPicture(Surface picture)
{
    surface_ = std::move(picture);
    // Fitted again into the last view, since the new picture may differ in size.
    Fit(view_, dpi_);
}

void PictureBoxWindow::Fit(const RECT& view, UINT dpi)
{
    view_ = view;
    dpi_ = dpi;
    int width = view.right - view.left;
    int height = view.bottom - view.top;
    // The box shrinks to a picture smaller than the view and otherwise cuts it off at the view's
    // edge. At 144 dots per inch a picture 200 wide needs 300 pixels, so a view of 400 gives a box
    // of 300.
    if (!surface_.empty()) {
        width = std::min(width, ScreenPixel(surface_.width(), dpi));
        height = std::min(height, ScreenPixel(surface_.height(), dpi));
    }
    SetWindowPos(window_, nullptr, view.left, view.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Has to follow the resizing, because Show sizes its bitmap by the client area.
    Show();
}

void PictureBoxWindow::Show()
{
    // All of the picture is copied afresh.
    static_cast<void>(surface_.takeDamage());
    shown_ = {};
    // The pointer leads into the bitmap just deleted, so both are dropped together. Null tells
    // OnPaint and Refresh that there is nothing to show, and it stays so if no new bitmap can be
    // made.
    shownPixels_ = nullptr;
    RECT client;
    GetClientRect(window_, &client);
    if (surface_.empty() || client.right <= 0 || client.bottom <= 0)
        return;
    const BITMAPINFO format = SurfaceFormat(client.right, client.bottom);
    void* bits = nullptr;
    shown_ = GdiObject<HBITMAP>(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (shown_.get() == nullptr)
        return;
    shownPixels_ = static_cast<Pixel*>(bits);
    shownWidth_ = client.right;
    shownHeight_ = client.bottom;
    Copy(surface_.rect());
    InvalidateRect(window_, nullptr, FALSE);
}

void PictureBoxWindow::Copy(Rect damage)
{
    const int left = ScreenPixel(damage.x, dpi_);
    const int right = std::min(ScreenPixel(damage.right(), dpi_), shownWidth_);
    const int bottom = std::min(ScreenPixel(damage.bottom(), dpi_), shownHeight_);
    for (int y = ScreenPixel(damage.y, dpi_); y < bottom; ++y) {
        const Pixel* from = surface_.scanline(PicturePixel(y, dpi_));
        // Rows of 32-bit pixels need no padding in a DIB, so a row is exactly shownWidth_ pixels
        // long.
        Pixel* to = shownPixels_ + std::size_t(y) * std::size_t(shownWidth_);
        // At 96 dots per inch both conversions return their argument, so a row can be copied
        // whole.
        if (dpi_ == USER_DEFAULT_SCREEN_DPI) {
            std::memcpy(to + left, from + left, std::size_t(right - left) * sizeof(Pixel));
            continue;
        }
        // Takes one picture pixel for each screen pixel, without blending: at 144 dots per inch,
        // columns 0 to 3 show pixels 0, 0, 1 and 2.
        for (int x = left; x < right; ++x)
            to[x] = from[PicturePixel(x, dpi_)];
    }
}

} // namespace tamberlow
