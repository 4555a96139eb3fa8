// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Error.h"
#include "engine/PictureLimits.h"
#include "engine/Surface.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tamberlow {

// Decodes a JPEG or BMP picture, recognised by its content, upright as its Exif
// orientation says. Throws Error whose message is the reason as a clause, such as
// "the JPEG data is truncated (...)", for LoadPicture to put after the file's name.
// The limits of engine/PictureLimits.h hold for a machine of physicalMemory bytes.
[[nodiscard]] Surface DecodePicture(
    std::span<const std::uint8_t> bytes, std::int64_t physicalMemory = PhysicalMemoryBytes());

// Reads and decodes a picture file. Never blocks on a pipe or a device. Throws
// Error with one line naming the file and the reason:
// Cannot load the picture "/x/back.jpg": it does not exist.
[[nodiscard]] Surface LoadPicture(const std::filesystem::path& file);

// The error LoadPicture throws for file: one line naming it and giving reason, a clause.
[[nodiscard]] Error PictureError(const std::filesystem::path& file, std::string_view reason);

} // namespace tamberlow
