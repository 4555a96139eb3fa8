// SPDX-License-Identifier: MIT
#include "DecodeOrRefuse.h"
#include "engine/Bmp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (IsLargeRunLengthBitmap(data, size))
        return 0;
    DecodeOrRefuse([&] { return tamberlow::DecodeBmp({ data, size }, FuzzedMachineMemory); });
    return 0;
}
