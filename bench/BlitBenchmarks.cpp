// SPDX-License-Identifier: MIT
#include "StampScene.h"
#include "engine/BitBlt.h"
#include "engine/Sprites.h"

#include <QImage>
#include <QPainter>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstring>
#include <exception>
#include <memory>

namespace tamberlow {

namespace {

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

} // namespace

BENCHMARK(BM_StampQPainter);
BENCHMARK(BM_StampSdlColorKey);
BENCHMARK(BM_StampSdlColorKeyRle);

} // namespace tamberlow
