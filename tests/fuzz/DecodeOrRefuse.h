// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Error.h"
#include "engine/Surface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// A run-length-encoded bitmap can describe a large picture in a few bytes (an
// early end of the bitmap leaves the rest in one colour). One of over 2^16 pixels
// runs the same code as a small one, only for longer, so it is passed over and
// the time goes to more inputs.
// Uncompressed bitmaps need all their pixels in the input: any is fed.
inline bool IsLargeRunLengthBitmap(const std::uint8_t* data, std::size_t size)
{
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(data[at] | data[at + 1] << 8 | data[at + 2] << 16)
            | std::uint32_t(data[at + 3]) << 24;
    };
    // Headers shorter than 20 bytes have no compression field.
    if (size < 34 || data[0] != 'B' || data[1] != 'M' || u32(14) < 20)
        return false;
    long long pixels = (long long)std::int32_t(u32(18)) * std::int32_t(u32(22));
    return (u32(30) == 1 || u32(30) == 2) && std::llabs(pixels) > 1 << 16;
}

// The memory the decoders are told the machine has. A picture file can describe
// a large flat picture in a few bytes (an arithmetic-coded JPEG, a run-length
// bitmap); decoding one of many million pixels is correct but takes longer under
// the sanitizers than a fuzzing unit may, and runs the same code as a small
// picture. On a machine of 64 MiB one of more than 2^22 pixels is refused from
// its header.
constexpr std::int64_t FuzzedMachineMemory = std::int64_t(64) << 20;

// Any bytes give a surface or an Error; anything else (a crash, a sanitizer
// report, a leak) is a fault. A surface must be wholly written: every pixel opaque.
template<class Decoder> void DecodeOrRefuse(Decoder decode)
{
    try {
        tamberlow::Surface surface = decode();
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (surface.pixel(x, y) >> 24 != 0xFF)
                    __builtin_trap();
    } catch (const tamberlow::Error&) {
    }
}
