#pragma once

#include "engine/Surface.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace tamberlow {

// Decodes a JPEG or BMP picture, recognised by its content, upright as its Exif
// orientation says. Throws Error with the reason when it cannot.
[[nodiscard]] Surface DecodePicture(std::span<const std::uint8_t> bytes);

// Reads and decodes a picture file. Throws Error naming the file and the reason.
[[nodiscard]] Surface LoadPicture(const std::filesystem::path& file);

} // namespace tamberlow
