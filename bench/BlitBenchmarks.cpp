// SPDX-License-Identifier: MIT
#include "engine/BitBlt.h"
#include "engine/BitBltKernels.h"
#include "engine/MemoryScene.h"
#include "engine/Sprites.h"

#include <QImage>
#include <QPainter>

#include <SDL.h>
#include <array>
#include <benchmark/benchmark.h>
#include <cstring>
#include <exception>
#include <memory>
#include <random>

namespace tamberlow {

namespace {

    constexpr int SceneWidth = 480;
    constexpr int SceneHeight = 360;

    // Places as the animation picks them, drawn before timing so that no benchmark
    // times a random generator.
    struct Place {
        int x = 0;
        int y = 0;
    };
    constexpr std::size_t PlaceCount = 4096;

    const std::array<Place, PlaceCount>& StampPlaces()
    {
        static const std::array<Place, PlaceCount> places = [] {
            std::array<Place, PlaceCount> table;
            std::mt19937 generator(20240601);
            std::uniform_int_distribution<int> column(0, SceneWidth - SpriteSize - 1);
            std::uniform_int_distribution<int> row(0, SceneHeight - SpriteSize - 1);
            for (Place& place : table)
                place = { column(generator), row(generator) };
            return table;
        }();
        return places;
    }

    Surface NoisyScene(int width, int height)
    {
        Surface scene = Surface::Create(width, height);
        std::uint32_t state = 12345;
        for (int y = 0; y < height; ++y) {
            Pixel* row = scene.scanline(y);
            for (int x = 0; x < width; ++x) {
                state = state * 1664525u + 1013904223u;
                row[x] = 0xFF000000u | state >> 8;
            }
        }
        return scene;
    }

    QImage ToImage(const Surface& surface)
    {
        QImage image(surface.width(), surface.height(), QImage::Format_RGB32);
        for (int y = 0; y < surface.height(); ++y)
            std::memcpy(image.scanLine(y), surface.scanline(y), surface.bytesPerLine());
        return image;
    }

    // SDL's surfaces of this format keep the unused top byte zero. Null when SDL
    // cannot make the surface; SDL_GetError() then says why.
    using SdlSurface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

    SdlSurface ToSdlSurface(const Surface& surface)
    {
        SdlSurface result(SDL_CreateRGBSurfaceWithFormat(
                              0, surface.width(), surface.height(), 32, SDL_PIXELFORMAT_XRGB8888),
            SDL_FreeSurface);
        if (!result)
            return result;
        for (int y = 0; y < surface.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(
                static_cast<std::uint8_t*>(result->pixels) + std::size_t(y) * std::size_t(result->pitch));
            for (int x = 0; x < surface.width(); ++x)
                row[x] = surface.pixel(x, y) & 0x00FFFFFFu;
        }
        return result;
    }

    // The same two surfaces as BM_SrcCopy's, so that only the blit's own work differs.
    void BM_Memcpy(benchmark::State& state)
    {
        int width = int(state.range(0));
        int height = int(state.range(1));
        Surface source = Surface::Filled(width, height, Rgb(0x5A, 0x5A, 0x5A));
        Surface destination = Surface::Filled(width, height, Rgb(0xA5, 0xA5, 0xA5));
        std::size_t bytes = destination.bytesPerLine() * std::size_t(height);
        for (auto _ : state) {
            std::memcpy(destination.scanline(0), source.scanline(0), bytes);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    }

    void BM_SrcCopy(benchmark::State& state)
    {
        int width = int(state.range(0));
        int height = int(state.range(1));
        Surface source = Surface::Filled(width, height, Rgb(0x5A, 0x5A, 0x5A));
        Surface destination = Surface::Filled(width, height, Rgb(0xA5, 0xA5, 0xA5));
        for (auto _ : state) {
            BitBlt(&destination, 0, 0, width, height, &source, 0, 0, SRCCOPY);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(
            std::int64_t(state.iterations()) * std::int64_t(destination.bytesPerLine()) * height);
    }

    void BM_Stamp(benchmark::State& state)
    {
        Surface mask;
        Surface sprite;
        try {
            mask = LoadSprite(SpriteImage::Mask);
            sprite = LoadSprite(SpriteImage::Sprite1);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
        Surface scene = NoisyScene(SceneWidth, SceneHeight);
        const auto& places = StampPlaces();
        std::size_t next = 0;
        for (auto _ : state) {
            Place place = places[next++ % PlaceCount];
            BitBlt(&scene, place.x, place.y, SpriteSize, SpriteSize, &mask, 0, 0, MERGEPAINT);
            BitBlt(&scene, place.x, place.y, SpriteSize, SpriteSize, &sprite, 0, 0, SRCAND);
        }
        benchmark::DoNotOptimize(scene.scanline(0));
    }

    // The animation's whole stamp, places drawn and all, over images in memory and
    // with the portable loops: what bench/web-run holds the page's stamp against.
    void BM_StampNextPortable(benchmark::State& state)
    {
        if (!UseBlitKernels(BlitKernels::Portable)) {
            state.SkipWithError("The portable kernels cannot be chosen.");
            return;
        }
        try {
            MemoryScene scene;
            scene.picBack.SetPicture(NoisyScene(SceneWidth, SceneHeight));
            scene.picBuff.SetPicture(NoisyScene(SceneWidth, SceneHeight));
            TickClock clock(36000);
            SplitMixRandom random;
            StampingAnimation animation(scene.surfaces(), clock, random, "");
            for (auto _ : state)
                animation.StampNext();
            benchmark::DoNotOptimize(scene.picBack.surface().scanline(0));
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
        }
        UseBlitKernels(WidestBlitKernels());
    }

    void StampWithPainter(QPainter& painter, Place place, const QImage& mask, const QImage& sprite)
    {
        painter.setCompositionMode(QPainter::RasterOp_NotSourceOrDestination);
        painter.drawImage(place.x, place.y, mask);
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.drawImage(place.x, place.y, sprite);
    }

    // One painter stays open on the scene for the whole run, so the timed work is
    // the two compositions alone, without begin() and end().
    void BM_StampQPainter(benchmark::State& state)
    {
        Surface maskSurface;
        Surface spriteSurface;
        try {
            maskSurface = LoadSprite(SpriteImage::Mask);
            spriteSurface = LoadSprite(SpriteImage::Sprite1);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
        QImage mask = ToImage(maskSurface);
        QImage sprite = ToImage(spriteSurface);
        Surface reference = NoisyScene(SceneWidth, SceneHeight);
        QImage scene = ToImage(reference);
        const auto& places = StampPlaces();

        // Both ways must draw the same picture for the comparison to mean anything.
        {
            QPainter painter(&scene);
            for (std::size_t i = 0; i < 64; ++i) {
                StampWithPainter(painter, places[i], mask, sprite);
                BitBlt(&reference, places[i].x, places[i].y, SpriteSize, SpriteSize, &maskSurface, 0, 0,
                    MERGEPAINT);
                BitBlt(&reference, places[i].x, places[i].y, SpriteSize, SpriteSize, &spriteSurface, 0, 0,
                    SRCAND);
            }
        }
        if (scene != ToImage(reference)) {
            state.SkipWithError("QPainter's raster operations draw a different stamp from BitBlt's.");
            return;
        }

        QPainter painter(&scene);
        std::size_t next = 0;
        for (auto _ : state)
            StampWithPainter(painter, places[next++ % PlaceCount], mask, sprite);
        painter.end();
        benchmark::DoNotOptimize(scene.constBits());
    }

    // A colour-keyed copy is the usual one-blit alternative to a mask; it draws the
    // rim pixels unblended, so its picture differs slightly from the masked stamp.
    void StampSdlColorKey(benchmark::State& state, bool runLengthEncoded)
    {
        Surface spriteSurface;
        try {
            spriteSurface = LoadSprite(SpriteImage::Sprite1);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
        SdlSurface scene = ToSdlSurface(NoisyScene(SceneWidth, SceneHeight));
        SdlSurface sprite = ToSdlSurface(spriteSurface);
        if (!scene || !sprite) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        SDL_SetColorKey(sprite.get(), SDL_TRUE, SDL_MapRGB(sprite->format, 255, 255, 255));
        SDL_SetSurfaceRLE(sprite.get(), runLengthEncoded ? 1 : 0);
        // The first blit encodes the runs; that is set-up, not stamping.
        SDL_Rect first { 0, 0, SpriteSize, SpriteSize };
        if (SDL_BlitSurface(sprite.get(), nullptr, scene.get(), &first) != 0) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        if (bool(sprite->flags & SDL_RLEACCEL) != runLengthEncoded) {
            state.SkipWithError("SDL did not take the requested run-length encoding.");
            return;
        }
        const auto& places = StampPlaces();
        std::size_t next = 0;
        for (auto _ : state) {
            Place place = places[next++ % PlaceCount];
            SDL_Rect target { place.x, place.y, SpriteSize, SpriteSize };
            SDL_BlitSurface(sprite.get(), nullptr, scene.get(), &target);
        }
        benchmark::DoNotOptimize(scene->pixels);
    }

    void BM_StampSdlColorKey(benchmark::State& state)
    {
        StampSdlColorKey(state, false);
    }

    void BM_StampSdlColorKeyRle(benchmark::State& state)
    {
        StampSdlColorKey(state, true);
    }

    void PictureSizes(benchmark::internal::Benchmark* benchmark)
    {
        benchmark->Args({ 480, 360 })->Args({ 1920, 1080 })->Args({ 8000, 6000 });
        benchmark->Unit(benchmark::kMicrosecond);
    }

} // namespace

BENCHMARK(BM_Memcpy)->Apply(PictureSizes);
BENCHMARK(BM_SrcCopy)->Apply(PictureSizes);
BENCHMARK(BM_Stamp);
BENCHMARK(BM_StampNextPortable);
BENCHMARK(BM_StampQPainter);
BENCHMARK(BM_StampSdlColorKey);
BENCHMARK(BM_StampSdlColorKeyRle);

} // namespace tamberlow
