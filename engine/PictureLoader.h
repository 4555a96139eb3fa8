// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Error.h"
#include "engine/Surface.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tamberlow {

// The largest file LoadPicture reads: 512 MiB, far above any camera's JPEG (tens of
// MiB) yet a bound on what a stray huge file can make the program read in. Only
// uncompressed bitmaps of over 170 million pixels are larger.
constexpr std::int64_t MaxPictureFileBytes = std::int64_t(512) << 20;

// Decodes a JPEG or BMP picture, recognised by its content, upright as its Exif
// orientation says. Throws Error whose message is the reason as a clause, such as
// "the JPEG data is truncated (...)", for LoadPicture to put after the file's name.
[[nodiscard]] Surface DecodePicture(std::span<const std::uint8_t> bytes);

// Reads and decodes a picture file. Never blocks on a pipe or a device. Throws
// Error with one line naming the file and the reason:
// Cannot load the picture "/x/back.jpg": it does not exist.
[[nodiscard]] Surface LoadPicture(const std::filesystem::path& file);

// The error LoadPicture throws for file: one line naming it and giving reason, a clause.
[[nodiscard]] Error PictureError(const std::filesystem::path& file, std::string_view reason);

// The machine's physical memory in bytes, as the kernel reports it.
[[nodiscard]] std::int64_t PhysicalMemoryBytes();

// Throws Error, as DecodePicture does, when a picture whose header gives it
// width x height pixels is empty, larger than a Surface can hold, or so large
// that it and its untouched copy would need more than half of physicalMemory
// bytes; kind names the format ("bitmap"). Decoders call it before allocating
// anything.
void CheckPictureSize(std::string_view kind, std::int64_t width, std::int64_t height,
    std::int64_t physicalMemory = PhysicalMemoryBytes());

} // namespace tamberlow
