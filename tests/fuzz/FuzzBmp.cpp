// SPDX-License-Identifier: MIT
#include "DecodeOrRefuse.h"
#include "engine/Bmp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DecodeOrRefuse([&] { return tamberlow::DecodeBmp({ data, size }, FuzzedMachineMemory); });
    return 0;
}
