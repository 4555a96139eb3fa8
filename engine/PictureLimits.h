// SPDX-License-Identifier: MIT
#pragma once

#include "engine/System.h"

#include <cstdint>
#include <string_view>

namespace tamberlow {

// How large a picture may be. Beyond its format's own bounds, the only limit is
// memory: loading a picture may hold at most half of the machine's, beyond which
// the kernel would sooner end the program than let it finish loading.

// The largest file the loader reads: 512 MiB, far above any camera's JPEG (tens
// of MiB) yet a bound on what a stray huge file can make the program read in.
constexpr std::int64_t MaxPictureFileBytes = std::int64_t(512) << 20;

// The machine's memory, which bounds a picture's.
using system::PhysicalMemoryBytes;

// Throws Error when a picture whose header gives it width x height pixels is
// empty, has a side beyond what an int holds, or when loading it would need more
// than half of physicalMemory bytes at its peak: while it is decoded, the picture
// and what the decoder holds beside it (decoderBytes: the file's bytes and the
// decoder's own buffers); afterwards, the picture and its untouched copy. kind
// names the format ("bitmap"). Decoders call it before allocating anything large.
void CheckPictureSize(std::string_view kind, std::int64_t width, std::int64_t height,
    std::int64_t decoderBytes, std::int64_t physicalMemory);

} // namespace tamberlow
