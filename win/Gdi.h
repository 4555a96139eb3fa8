// SPDX-License-Identifier: MIT
#pragma once

#include <utility>
#include <windows.h>

namespace tamberlow {

// A GDI object the holder deletes: a bitmap, a font.
template<class Handle> class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle handle)
        : handle_(handle)
    {
    }
    GdiObject(GdiObject&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr))
    {
    }
    GdiObject& operator=(GdiObject&& other) noexcept
    {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~GdiObject()
    {
        if (handle_ != nullptr)
            DeleteObject(handle_);
    }

    [[nodiscard]] Handle get() const { return handle_; }

private:
    Handle handle_ = nullptr;
};

// A memory DC like another, with one object selected into it for the holder's life.
class MemoryDC {
public:
    MemoryDC(::HDC like, HGDIOBJ selected)
        : dc_(CreateCompatibleDC(like))
        , previous_(SelectObject(dc_, selected))
    {
    }
    ~MemoryDC()
    {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    [[nodiscard]] ::HDC get() const { return dc_; }

private:
    ::HDC dc_;
    HGDIOBJ previous_;
};

// Top-down 32-bit pixels, width by height: a surface's own layout, 0xFFRRGGBB.
inline BITMAPINFO SurfaceFormat(int width, int height)
{
    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    return format;
}

// A window's painting, from BeginPaint to EndPaint.
class PaintDC {
public:
    explicit PaintDC(HWND window)
        : window_(window)
        , dc_(BeginPaint(window, &paint_))
    {
    }
    ~PaintDC() { EndPaint(window_, &paint_); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    [[nodiscard]] ::HDC get() const { return dc_; }
    // The part to paint.
    [[nodiscard]] const RECT& area() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_ {};
    ::HDC dc_;
};

} // namespace tamberlow
