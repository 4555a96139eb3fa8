// SPDX-License-Identifier: MIT
#include "DecodeOrRefuse.h"
#include "engine/PictureLoader.h"

#include <cstddef>
#include <cstdint>
#include <turbojpeg.h>

namespace {

// A JPEG's entropy-coded data can describe a large flat picture in a few bytes
// (arithmetic coding most of all). Decoding one near the limit of 2^28 pixels
// is correct but takes longer under the sanitizers than a fuzzing unit may, and
// runs the same code as a small picture; so such inputs are passed over here.
// Pictures beyond the limit are still fed in: they must be refused from the header.
constexpr long long LargestFuzzedPixels = 1 << 22;

bool TooSlowToFuzz(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        return false;
    tjhandle handle = tjInitDecompress();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    bool read = tjDecompressHeader3(handle, data, size, &width, &height, &subsampling, &colourspace) == 0;
    tjDestroy(handle);
    long long pixels = (long long)width * height;
    return read && pixels > LargestFuzzedPixels && pixels <= tamberlow::MaxSurfacePixels
        && width <= tamberlow::MaxSurfaceSide && height <= tamberlow::MaxSurfaceSide;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (TooSlowToFuzz(data, size))
        return 0;
    DecodeOrRefuse([&] { return tamberlow::DecodePicture({ data, size }); });
    return 0;
}
