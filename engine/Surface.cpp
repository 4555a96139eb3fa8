// SPDX-License-Identifier: MIT
#include "engine/Surface.h"

#include "engine/Error.h"
#include "engine/System.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace tamberlow {

// Manages the pixel buffer behind a surface: allocation, moving, copying, filling and comparison.
// Create obtains each buffer from the system layer, and this deleter returns it there when its
// owner lets go. Filled and clone build on Create, so its size checks cover them too.
void Surface::FreePixels::operator()(Pixel* pixels) const
{
    system::FreePixelMemory(pixels);
}

std::string NotEnoughMemoryFor(std::int64_t width, std::int64_t height)
{
    return "there is not enough memory for a " + std::to_string(width) + " × " + std::to_string(height)
        + " picture";
}

// Damage starts as the whole picture, so the first presentation covers all of it.
Surface::Surface(int width, int height, PixelBuffer pixels)
    : width_(width)
    , height_(height)
    , pixels_(std::move(pixels))
    , damage_(rect())
{
}

Surface Surface::Create(int width, int height)
{
    if (width < 1 || height < 1)
        throw Error("A picture must be at least 1 x 1 pixels.");
    // Where size_t has 32 bits, as in WebAssembly, a picture's bytes can be more than it counts.
    if (std::uint64_t(width) * std::uint64_t(height)
        > std::numeric_limits<std::size_t>::max() / sizeof(Pixel))
        throw Error(NotEnoughMemoryFor(width, height));
    // The check above keeps this product from wrapping; a wrapped one would yield a buffer smaller
    // than the picture.
    auto* pixels = static_cast<Pixel*>(
        system::AllocatePixelMemory(std::size_t(width) * std::size_t(height) * sizeof(Pixel)));
    if (!pixels)
        throw Error(NotEnoughMemoryFor(width, height));
    return { width, height, PixelBuffer(pixels) };
}

Surface::Surface(Surface&& other) noexcept
    : width_(std::exchange(other.width_, 0))
    , height_(std::exchange(other.height_, 0))
    , pixels_(std::move(other.pixels_))
    , damage_(std::exchange(other.damage_, Rect {}))
{
}

// The previous buffer is freed when pixels_ is replaced. Each exchange reads the old value before
// zeroing it, so moving a surface onto itself keeps its contents.
Surface& Surface::operator=(Surface&& other) noexcept
{
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::move(other.pixels_);
    damage_ = std::exchange(other.damage_, Rect {});
    return *this;
}

Surface Surface::Filled(int width, int height, Pixel colour)
{
    Surface surface = Create(width, height);
    surface.fill(colour);
    return surface;
}

Surface Surface::clone() const
{
    // Create refuses 0 x 0, so an empty surface is copied without it.
    if (empty())
        return {};
    Surface copy = Create(width_, height_);
    // Rows have no padding, so one block copy takes them all. The copy keeps its own full damage,
    // not the source's.
    std::memcpy(copy.pixels_.get(), pixels_.get(), std::size_t(height_) * bytesPerLine());
    return copy;
}

void Surface::fill(Pixel colour)
{
    // Widened before multiplying: 50000 x 50000 is 2,500,000,000 pixels, too many for a 32-bit
    // int.
    std::fill_n(pixels_.get(), std::size_t(width_) * std::size_t(height_), colour);
    addDamage(rect());
}

// Sizes are compared first, so the pixel comparison cannot run past b's buffer. Damage plays no
// part.
bool operator==(const Surface& a, const Surface& b)
{
    return a.width_ == b.width_ && a.height_ == b.height_
        && std::equal(a.pixels_.get(), a.pixels_.get() + std::size_t(a.width_) * std::size_t(a.height_),
            b.pixels_.get());
}

} // namespace tamberlow
