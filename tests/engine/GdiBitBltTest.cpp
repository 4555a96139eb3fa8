// SPDX-License-Identifier: MIT
// The engine's BitBlt against the system's own, gdi32's, on 32-bit DIB sections.
#include <windows.h>
// After windows.h, whose macros of the raster operations' names it replaces.
#include "engine/BitBlt.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

using tamberlow::Pixel;
using tamberlow::Surface;

namespace {

constexpr int Width = 61;
constexpr int Height = 37;

// A top-down 32-bit DIB section selected into a memory DC, holding pixels.
class DibSection {
public:
    explicit DibSection(const std::vector<Pixel>& pixels)
        : dc_(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = Width;
        info.bmiHeader.biHeight = -Height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        EXPECT_NE(bitmap_, nullptr);
        previous_ = SelectObject(dc_, bitmap_);
        std::memcpy(bits_, pixels.data(), pixels.size() * sizeof(Pixel));
    }
    ~DibSection()
    {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    [[nodiscard]] HDC dc() const { return dc_; }
    [[nodiscard]] std::vector<Pixel> pixels() const
    {
        GdiFlush();
        const auto* bits = static_cast<const Pixel*>(bits_);
        return { bits, bits + std::size_t(Width) * Height };
    }

private:
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

Surface SurfaceOf(const std::vector<Pixel>& pixels)
{
    Surface surface = Surface::Create(Width, Height);
    std::memcpy(surface.scanline(0), pixels.data(), pixels.size() * sizeof(Pixel));
    return surface;
}

std::vector<Pixel> PixelsOf(const Surface& surface)
{
    return { surface.scanline(0), surface.scanline(0) + std::size_t(Width) * Height };
}

// Random colours, opaque as every surface of the engine is: the fourth byte 0xFF.
std::vector<Pixel> RandomOpaquePixels(std::mt19937& random)
{
    std::vector<Pixel> pixels(std::size_t(Width) * Height);
    for (Pixel& pixel : pixels)
        pixel = Pixel(random()) | 0xFF000000u;
    return pixels;
}

// The code of an operation of source and destination alone: its 4-bit truth table
// over S and D repeated for both values of the pattern, in bits 16 to 23, where
// GDI reads the operation.
std::uint32_t CodeOf(unsigned table)
{
    return std::uint32_t(table | table << 4) << 16;
}

// A blit of part of source onto part of destination, so that the pixels around it
// are compared too.
struct Blit {
    int x = 7, y = 2, width = 50, height = 30, sourceX = 3, sourceY = 5;
};

} // namespace

TEST(GdiBitBlt, EveryOperationOfSourceAndDestinationDrawsGdisColours)
{
    std::mt19937 random(20240611);
    const Blit blit;
    for (unsigned table = 0; table < 16; ++table) {
        SCOPED_TRACE(testing::Message() << "truth table " << table);
        const std::vector<Pixel> source = RandomOpaquePixels(random);
        const std::vector<Pixel> destination = RandomOpaquePixels(random);

        DibSection gdiSource(source), gdiDestination(destination);
        ASSERT_TRUE(::BitBlt(gdiDestination.dc(), blit.x, blit.y, blit.width, blit.height, gdiSource.dc(),
            blit.sourceX, blit.sourceY, CodeOf(table)));
        Surface engineSource = SurfaceOf(source), engineDestination = SurfaceOf(destination);
        ASSERT_NE(tamberlow::BitBlt(&engineDestination, blit.x, blit.y, blit.width, blit.height,
                      &engineSource, blit.sourceX, blit.sourceY, CodeOf(table)),
            0);

        const std::vector<Pixel> gdi = gdiDestination.pixels();
        const std::vector<Pixel> engine = PixelsOf(engineDestination);
        // GDI computes the fourth byte as it does the others; the engine keeps it 0xFF.
        const Pixel gdiFourth = table & 0b1000 ? 0xFF000000u : 0;
        int differing = 0;
        for (std::size_t i = 0; i < gdi.size(); ++i) {
            int x = int(i) % Width, y = int(i) / Width;
            bool inside = x >= blit.x && x < blit.x + blit.width && y >= blit.y && y < blit.y + blit.height;
            Pixel expectedFourth = inside ? gdiFourth : 0xFF000000u;
            if ((gdi[i] & 0x00FFFFFF) != (engine[i] & 0x00FFFFFF) || (engine[i] & 0xFF000000u) != 0xFF000000u
                || (gdi[i] & 0xFF000000u) != expectedFourth)
                ++differing;
        }
        EXPECT_EQ(differing, 0) << "pixels where the colours differ or the fourth byte is not as described";
    }
}

// The program's stamp, MERGEPAINT with the mask then SRCAND with the sprite, keeps
// the fourth byte 0xFF in GDI too: equal on all four bytes.
TEST(GdiBitBlt, TheProgramsStampEqualsGdisOnEveryByte)
{
    std::mt19937 random(7);
    const Blit blit;
    const std::vector<Pixel> mask = RandomOpaquePixels(random);
    const std::vector<Pixel> sprite = RandomOpaquePixels(random);
    const std::vector<Pixel> scene = RandomOpaquePixels(random);

    DibSection gdiMask(mask), gdiSprite(sprite), gdiScene(scene);
    ASSERT_TRUE(::BitBlt(gdiScene.dc(), blit.x, blit.y, blit.width, blit.height, gdiMask.dc(), blit.sourceX,
        blit.sourceY, tamberlow::MERGEPAINT));
    ASSERT_TRUE(::BitBlt(gdiScene.dc(), blit.x, blit.y, blit.width, blit.height, gdiSprite.dc(), blit.sourceX,
        blit.sourceY, tamberlow::SRCAND));
    Surface engineMask = SurfaceOf(mask), engineSprite = SurfaceOf(sprite), engineScene = SurfaceOf(scene);
    tamberlow::BitBlt(&engineScene, blit.x, blit.y, blit.width, blit.height, &engineMask, blit.sourceX,
        blit.sourceY, tamberlow::MERGEPAINT);
    tamberlow::BitBlt(&engineScene, blit.x, blit.y, blit.width, blit.height, &engineSprite, blit.sourceX,
        blit.sourceY, tamberlow::SRCAND);

    EXPECT_EQ(gdiScene.pixels(), PixelsOf(engineScene));
    EXPECT_NE(PixelsOf(engineScene), scene) << "the stamp should have changed the scene";
}
