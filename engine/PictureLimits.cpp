// SPDX-License-Identifier: MIT
#include "engine/PictureLimits.h"

#include "engine/Error.h"
#include "engine/Surface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace tamberlow {

std::int64_t PhysicalMemoryBytes()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(pages) * pageSize;
}

void CheckPictureSize(std::string_view kind, std::int64_t width, std::int64_t height,
    std::int64_t decoderBytes, std::int64_t physicalMemory)
{
    std::string size = std::to_string(width) + " × " + std::to_string(height) + " pixels";
    if (width < 1 || height < 1)
        throw Error("the " + std::string(kind) + " is " + size + "; a picture needs at least 1 × 1");
    // A surface counts its sides in ints.
    constexpr std::int64_t MaxSide = std::numeric_limits<int>::max();
    if (width > MaxSide || height > MaxSide)
        throw Error("the " + std::string(kind) + " is " + size + ", more than the " + WithThousands(MaxSide)
            + " a side can have");
    // Such sides would overflow 64-bit integers; a long double holds their bytes
    // exactly.
    constexpr long double MiB = 1 << 20;
    long double picture = (long double)(width) * (long double)(height) * sizeof(Pixel);
    long double peak = std::max(picture + (long double)(decoderBytes), 2 * picture);
    if (peak > (long double)(physicalMemory / 2))
        throw Error("the " + std::string(kind) + " is " + size + ", and loading it needs "
            + WithThousands(std::int64_t(std::ceil(peak / MiB))) + " MiB, more than half of this machine's "
            + WithThousands(physicalMemory >> 20) + " MiB of memory");
}

std::string WithThousands(std::int64_t value)
{
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t at = 0; at < digits.size(); ++at) {
        if (at > 0 && (digits.size() - at) % 3 == 0)
            grouped += ',';
        grouped += digits[at];
    }
    return grouped;
}

} // namespace tamberlow
