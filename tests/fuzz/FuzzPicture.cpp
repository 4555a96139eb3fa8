// SPDX-License-Identifier: MIT
#include "DecodeOrRefuse.h"
#include "engine/PictureLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (IsLargeRunLengthBitmap(data, size))
        return 0;
    DecodeOrRefuse([&] { return tamberlow::DecodePicture({ data, size }, FuzzedMachineMemory); });
    return 0;
}
