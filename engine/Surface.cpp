#include "engine/Surface.h"

#include "engine/Error.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tamberlow {

Rect Rect::intersected(Rect other) const
{
    int left = std::max(x, other.x);
    int top = std::max(y, other.y);
    int newRight = std::min(right(), other.right());
    int newBottom = std::min(bottom(), other.bottom());
    if (newRight <= left || newBottom <= top)
        return {};
    return { left, top, newRight - left, newBottom - top };
}

Rect Rect::united(Rect other) const
{
    if (empty())
        return other;
    if (other.empty())
        return *this;
    int left = std::min(x, other.x);
    int top = std::min(y, other.y);
    return { left, top, std::max(right(), other.right()) - left, std::max(bottom(), other.bottom()) - top };
}

Surface::Surface(int width, int height, std::unique_ptr<Pixel[]> pixels)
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
    if (width > MaxSurfaceSide || height > MaxSurfaceSide || std::int64_t(width) * height > MaxSurfacePixels)
        throw Error("A picture of " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels is larger than Tamberlow can hold.");
    return { width, height,
        std::make_unique_for_overwrite<Pixel[]>(std::size_t(width) * std::size_t(height)) };
}

Surface Surface::Filled(int width, int height, Pixel colour)
{
    Surface surface = Create(width, height);
    surface.fill(colour);
    return surface;
}

Surface Surface::clone() const
{
    if (empty())
        return {};
    Surface copy = Create(width_, height_);
    std::memcpy(copy.pixels_.get(), pixels_.get(), std::size_t(height_) * bytesPerLine());
    return copy;
}

void Surface::fill(Pixel colour)
{
    std::fill_n(pixels_.get(), std::size_t(width_) * std::size_t(height_), colour);
    addDamage(rect());
}

bool operator==(const Surface& a, const Surface& b)
{
    return a.width_ == b.width_ && a.height_ == b.height_
        && std::equal(a.pixels_.get(), a.pixels_.get() + std::size_t(a.width_) * std::size_t(a.height_),
            b.pixels_.get());
}

} // namespace tamberlow
