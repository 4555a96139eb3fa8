// SPDX-License-Identifier: MIT
// The benchmarks of the engine alone, which every build of it runs, Windows's too.
#include "StampScene.h"
#include "engine/BitBlt.h"
#include "engine/BitBltKernels.h"
#include "engine/MemoryScene.h"
#include "engine/Sprites.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <exception>

namespace tamberlow {

namespace {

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

} // namespace tamberlow
