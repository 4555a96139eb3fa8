// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Error.h"
#include "engine/Surface.h"

#include <cstdint>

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
