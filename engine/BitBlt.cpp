#include "engine/BitBlt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace tamberlow {

namespace {

    // An operation of source and destination alone as a 4-bit truth table: bit
    // (2 * S + D) is the result for source bit S and destination bit D.
    using TruthTable = unsigned;

    constexpr TruthTable SourceOnlyTable(std::uint32_t rasterOperation, bool& valid)
    {
        unsigned index = rasterOperation >> 16 & 0xFF;
        valid = (index >> 4) == (index & 0xF);
        return index & 0xF;
    }

    constexpr bool ReadsSource(TruthTable table)
    {
        return (table & 0b0011) != (table >> 2);
    }

    template<TruthTable Table> constexpr Pixel Combine(Pixel source, Pixel destination)
    {
        Pixel result = 0;
        if constexpr ((Table & 0b0001) != 0)
            result |= ~source & ~destination;
        if constexpr ((Table & 0b0010) != 0)
            result |= ~source & destination;
        if constexpr ((Table & 0b0100) != 0)
            result |= source & ~destination;
        if constexpr ((Table & 0b1000) != 0)
            result |= source & destination;
        return result | 0xFF000000u;
    }

    using RowKernel
        = void (*)(Pixel* __restrict destination, const Pixel* __restrict source, std::size_t count);

    template<TruthTable Table>
    void CombineRow(Pixel* __restrict destination, const Pixel* __restrict source, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if constexpr (ReadsSource(Table))
                destination[i] = Combine<Table>(source[i], destination[i]);
            else
                destination[i] = Combine<Table>(0, destination[i]);
        }
    }

    template<TruthTable... Tables>
    constexpr std::array<RowKernel, sizeof...(Tables)> MakeKernels(
        std::integer_sequence<TruthTable, Tables...>)
    {
        return { &CombineRow<Tables>... };
    }

    constexpr auto Kernels = MakeKernels(std::make_integer_sequence<TruthTable, 16>());

    constexpr TruthTable CopyTable = 0b1100;
    constexpr TruthTable KeepTable = 0b1010;

    // The part of the destination rectangle whose pixels, and source pixels if read,
    // all exist. Computed in 64 bits so that no argument can overflow it.
    Rect ClipRectangle(const Surface& destination, std::int64_t x, std::int64_t y, std::int64_t width,
        std::int64_t height, const Surface* source, std::int64_t sourceX, std::int64_t sourceY)
    {
        std::int64_t left = std::max<std::int64_t>(x, 0);
        std::int64_t top = std::max<std::int64_t>(y, 0);
        std::int64_t right = std::min<std::int64_t>(x + width, destination.width());
        std::int64_t bottom = std::min<std::int64_t>(y + height, destination.height());
        if (source) {
            left = std::max(left, x - sourceX);
            top = std::max(top, y - sourceY);
            right = std::min(right, x - sourceX + source->width());
            bottom = std::min(bottom, y - sourceY + source->height());
        }
        if (right <= left || bottom <= top)
            return {};
        return { int(left), int(top), int(right - left), int(bottom - top) };
    }

} // namespace

int BitBlt(HDC destination, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    HDC source, std::int32_t sourceX, std::int32_t sourceY, std::uint32_t rasterOperation)
{
    bool valid = false;
    TruthTable table = SourceOnlyTable(rasterOperation, valid);
    bool readsSource = ReadsSource(table);
    if (!valid || !destination || (readsSource && !source))
        return 0;

    Rect clipped
        = ClipRectangle(*destination, x, y, width, height, readsSource ? source : nullptr, sourceX, sourceY);
    if (clipped.empty() || table == KeepTable)
        return 1;
    destination->addDamage(clipped);

    std::size_t count = std::size_t(clipped.width);
    int columnOffset = readsSource ? int(std::int64_t(sourceX) - x) : 0;
    int rowOffset = readsSource ? int(std::int64_t(sourceY) - y) : 0;

    // A source that is also the destination is read from a copy of the rectangle
    // first, so every pixel combines with the source as it was before the blit.
    std::vector<Pixel> sourceCopy;
    if (readsSource && source == destination) {
        Rect read { clipped.x + columnOffset, clipped.y + rowOffset, clipped.width, clipped.height };
        if (!read.intersected(clipped).empty()) {
            sourceCopy.resize(count * std::size_t(clipped.height));
            for (int row = 0; row < clipped.height; ++row)
                std::memcpy(&sourceCopy[std::size_t(row) * count], source->scanline(read.y + row) + read.x,
                    count * sizeof(Pixel));
        }
    }
    auto sourceRow = [&](int row) -> const Pixel* {
        if (!readsSource)
            return nullptr;
        if (!sourceCopy.empty())
            return &sourceCopy[std::size_t(row) * count];
        return source->scanline(clipped.y + row + rowOffset) + clipped.x + columnOffset;
    };

    if (table == CopyTable) {
        // Whole rows that follow each other in both surfaces go in one copy, which
        // lets the C library use its fastest path for large pictures.
        bool contiguous
            = sourceCopy.empty() && clipped.width == destination->width() && clipped.width == source->width();
        if (contiguous) {
            std::memcpy(
                destination->scanline(clipped.y), sourceRow(0), count * sizeof(Pixel) * clipped.height);
            return 1;
        }
        for (int row = 0; row < clipped.height; ++row)
            std::memcpy(
                destination->scanline(clipped.y + row) + clipped.x, sourceRow(row), count * sizeof(Pixel));
        return 1;
    }

    RowKernel kernel = Kernels[table];
    for (int row = 0; row < clipped.height; ++row)
        kernel(destination->scanline(clipped.y + row) + clipped.x, sourceRow(row), count);
    return 1;
}

} // namespace tamberlow
