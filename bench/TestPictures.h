// SPDX-License-Identifier: MIT
#pragma once

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tamberlow::bench {

// A photo-like JPEG of the given stored size (smooth gradients and waves with a
// little grain, quality 90, 4:2:0), with an Exif block giving its orientation
// unless that is 1, written once into a folder that is removed when the program ends.
[[nodiscard]] const std::filesystem::path& TestJpeg(int width, int height, int orientation = 1);

// The test JPEG of the benchmark's first two arguments, width and height, stored
// with orientation; nothing, with the benchmark marked as skipped, when it
// cannot be made.
[[nodiscard]] std::optional<std::filesystem::path> TestJpegFor(benchmark::State& state, int orientation = 1);

// The whole content of a file.
[[nodiscard]] std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file);

} // namespace tamberlow::bench
