// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace tamberlow {

// A pixel as the word 0xFFRRGGBB. The top byte is always 0xFF, so a window can
// show a surface's buffer as opaque 32-bit RGB without converting it.
using Pixel = std::uint32_t;

constexpr Pixel Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return 0xFF000000u | Pixel(red) << 16 | Pixel(green) << 8 | Pixel(blue);
}
constexpr std::uint8_t Red(Pixel pixel)
{
    return pixel >> 16 & 0xFF;
}
constexpr std::uint8_t Green(Pixel pixel)
{
    return pixel >> 8 & 0xFF;
}
constexpr std::uint8_t Blue(Pixel pixel)
{
    return pixel & 0xFF;
}

constexpr Pixel White = Rgb(255, 255, 255);
constexpr Pixel Black = Rgb(0, 0, 0);

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    [[nodiscard]] constexpr bool empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] constexpr int right() const { return x + width; }
    [[nodiscard]] constexpr int bottom() const { return y + height; }
    [[nodiscard]] constexpr Rect intersected(Rect other) const
    {
        int left = std::max(x, other.x);
        int top = std::max(y, other.y);
        int newRight = std::min(right(), other.right());
        int newBottom = std::min(bottom(), other.bottom());
        if (newRight <= left || newBottom <= top)
            return {};
        return { left, top, newRight - left, newBottom - top };
    }
    // The bounding box of both; an empty rectangle adds nothing.
    [[nodiscard]] constexpr Rect united(Rect other) const
    {
        if (empty())
            return other;
        if (other.empty())
            return *this;
        int left = std::min(x, other.x);
        int top = std::min(y, other.y);
        int newRight = std::max(right(), other.right());
        int newBottom = std::max(bottom(), other.bottom());
        return { left, top, newRight - left, newBottom - top };
    }
    friend constexpr bool operator==(Rect, Rect) = default;
};

// The reason given when memory cannot hold a width x height picture, as a clause:
// "there is not enough memory for a 30000 × 20000 picture".
[[nodiscard]] std::string NotEnoughMemoryFor(std::int64_t width, std::int64_t height);

// A persistent true-colour image of whole pixels, origin top-left, rows stored
// top-down without padding. It remembers the region drawn since it was last
// presented, so that a window repaints only what changed.
class Surface {
public:
    Surface() = default;

    // A width x height surface whose pixels the caller is to overwrite. Throws
    // Error for a size below 1 x 1, and with NotEnoughMemoryFor's reason when
    // memory cannot hold it.
    [[nodiscard]] static Surface Create(int width, int height);
    [[nodiscard]] static Surface Filled(int width, int height, Pixel colour);

    // A moved-from surface is empty: 0 x 0, without pixels or damage.
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    [[nodiscard]] Surface clone() const;

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] Rect rect() const { return { 0, 0, width_, height_ }; }
    [[nodiscard]] bool empty() const { return width_ == 0; }
    [[nodiscard]] std::size_t bytesPerLine() const { return std::size_t(width_) * sizeof(Pixel); }

    [[nodiscard]] Pixel* scanline(int y)
    {
        assert(y >= 0 && y < height_);
        return pixels_.get() + std::size_t(y) * std::size_t(width_);
    }
    [[nodiscard]] const Pixel* scanline(int y) const
    {
        assert(y >= 0 && y < height_);
        return pixels_.get() + std::size_t(y) * std::size_t(width_);
    }
    [[nodiscard]] Pixel pixel(int x, int y) const
    {
        assert(x >= 0 && x < width_);
        return scanline(y)[x];
    }
    void setPixel(int x, int y, Pixel value)
    {
        assert(x >= 0 && x < width_);
        scanline(y)[x] = value;
    }
    void fill(Pixel colour);

    friend bool operator==(const Surface&, const Surface&);

    // The region changed since the last call, as the bounding box of every draw.
    void addDamage(Rect region) { damage_ = damage_.united(region.intersected(rect())); }
    [[nodiscard]] Rect takeDamage() { return std::exchange(damage_, Rect {}); }

private:
    struct FreePixels {
        void operator()(Pixel* pixels) const;
    };
    using PixelBuffer = std::unique_ptr<Pixel[], FreePixels>;

    Surface(int width, int height, PixelBuffer pixels);

    int width_ = 0;
    int height_ = 0;
    PixelBuffer pixels_;
    Rect damage_;
};

} // namespace tamberlow
