#include "engine/Bmp.h"
#include "engine/Error.h"

#include <cstddef>
#include <cstdint>

// Any bytes give a surface or an Error; anything else (a crash, a sanitizer
// report, a leak) is a fault. A surface must be wholly written: every pixel opaque.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        tamberlow::Surface surface = tamberlow::DecodeBmp({ data, size });
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (surface.pixel(x, y) >> 24 != 0xFF)
                    __builtin_trap();
    } catch (const tamberlow::Error&) {
    }
    return 0;
}
