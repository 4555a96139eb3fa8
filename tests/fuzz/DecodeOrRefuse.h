// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Error.h"
#include "engine/Surface.h"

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
