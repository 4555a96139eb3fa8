// SPDX-License-Identifier: MIT
#include "TestPictures.h"
#include "engine/MemoryScene.h"

#include <benchmark/benchmark.h>
#include <exception>
#include <memory>
#include <turbojpeg.h>

namespace tamberlow {

namespace {

    // The third argument is the Exif orientation the picture is stored with.
    void BM_LoadBackground(benchmark::State& state)
    {
        std::optional<std::filesystem::path> file = bench::TestJpegFor(state, int(state.range(2)));
        if (!file)
            return;
        MemoryScene scene;
        TickClock clock(43200);
        SplitMixRandom random;
        StampingAnimation animation(scene.surfaces(), clock, random, *file);
        for (auto _ : state) {
            try {
                animation.LoadBackground();
            } catch (const std::exception& error) {
                state.SkipWithError(error.what());
                break;
            }
        }
        benchmark::DoNotOptimize(scene.picBuff.surface().scanline(0));
    }

    // The least a program can do to show a JPEG: read it, read its header and
    // decode it into a fresh buffer of 32-bit pixels.
    void BM_TurboJpegRaw(benchmark::State& state)
    {
        std::optional<std::filesystem::path> file = bench::TestJpegFor(state);
        if (!file)
            return;
        std::unique_ptr<void, int (*)(tjhandle)> decompressor(tjInitDecompress(), tjDestroy);
        for (auto _ : state) {
            std::vector<std::uint8_t> bytes = bench::ReadFile(*file);
            int width = 0;
            int height = 0;
            int subsampling = 0;
            int colourspace = 0;
            if (tjDecompressHeader3(decompressor.get(), bytes.data(), bytes.size(), &width, &height,
                    &subsampling, &colourspace)
                != 0) {
                state.SkipWithError(tjGetErrorStr2(decompressor.get()));
                break;
            }
            auto pixels = std::make_unique_for_overwrite<unsigned char[]>(std::size_t(width) * height * 4);
            if (tjDecompress2(decompressor.get(), bytes.data(), bytes.size(), pixels.get(), width, 0, height,
                    TJPF_BGRX, 0)
                != 0) {
                state.SkipWithError(tjGetErrorStr2(decompressor.get()));
                break;
            }
            benchmark::DoNotOptimize(pixels.get());
        }
    }

    void JpegSizes(benchmark::internal::Benchmark* benchmark)
    {
        benchmark->Args({ 1920, 1080 })->Args({ 6000, 4000 })->Unit(benchmark::kMillisecond);
    }

    // The sizes above upright, and a phone's photo upright, turned a quarter and turned half round.
    void JpegSizesAndOrientations(benchmark::internal::Benchmark* benchmark)
    {
        benchmark->Args({ 1920, 1080, 1 })->Args({ 6000, 4000, 1 });
        benchmark->Args({ 4032, 3024, 1 })->Args({ 4032, 3024, 6 })->Args({ 4032, 3024, 3 });
        benchmark->Unit(benchmark::kMillisecond);
    }

} // namespace

BENCHMARK(BM_LoadBackground)->Apply(JpegSizesAndOrientations);
BENCHMARK(BM_TurboJpegRaw)->Apply(JpegSizes);

} // namespace tamberlow
