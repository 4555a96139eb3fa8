#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tamberlow::bench {

// A photo-like JPEG of the given size (smooth gradients and waves with a little
// grain, quality 90, 4:2:0), written once per size into a folder that is removed
// when the program ends.
[[nodiscard]] const std::filesystem::path& TestJpeg(int width, int height);

// The whole content of a file.
[[nodiscard]] std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file);

} // namespace tamberlow::bench
