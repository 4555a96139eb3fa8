// SPDX-License-Identifier: MIT
#include "DecodeOrRefuse.h"
#include "engine/Exif.h"
#include "engine/PictureLoader.h"

#include <cstddef>
#include <cstdint>

namespace {

// A JPEG's entropy-coded data can describe a large flat picture in a few bytes
// (arithmetic coding most of all). Decoding one near the limit of 2^28 pixels
// is correct but takes longer under the sanitizers than a fuzzing unit may, and
// runs the same code as a small picture; so such inputs are passed over here.
// Pictures beyond the limit are still fed in: they must be refused from the header.
constexpr long long LargestFuzzedPixels = 1 << 22;

bool IsStartOfFrame(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool TooSlowToFuzz(const std::uint8_t* data, std::size_t size)
{
    long long width = 0;
    long long height = 0;
    tamberlow::WalkJpegHeader({ data, size }, [&](const tamberlow::JpegSegment& segment) {
        if (IsStartOfFrame(segment.marker) && segment.bytes.size() >= 9) {
            height = segment.bytes[5] << 8 | segment.bytes[6];
            width = segment.bytes[7] << 8 | segment.bytes[8];
        }
    });
    return width * height > LargestFuzzedPixels && width * height <= tamberlow::MaxSurfacePixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (TooSlowToFuzz(data, size) || IsLargeRunLengthBitmap(data, size))
        return 0;
    DecodeOrRefuse([&] { return tamberlow::DecodePicture({ data, size }); });
    return 0;
}
