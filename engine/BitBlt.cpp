// SPDX-License-Identifier: MIT
#include "engine/BitBlt.h"

#include "engine/BitBltKernels.h"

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

    // Each table as its shortest bitwise expression, so that every kernel is one or
    // two vector instructions a word. The top byte comes out 0xFF whenever the table
    // maps S = D = 1 to 1; the others set it afterwards.
    template<TruthTable Table> constexpr Pixel Combine(Pixel s, Pixel d)
    {
        Pixel result = 0;
        switch (Table) {
        case 0b0000:
            result = 0;
            break;
        case 0b0001:
            result = ~(s | d);
            break;
        case 0b0010:
            result = ~s & d;
            break;
        case 0b0011:
            result = ~s;
            break;
        case 0b0100:
            result = s & ~d;
            break;
        case 0b0101:
            result = ~d;
            break;
        case 0b0110:
            result = s ^ d;
            break;
        case 0b0111:
            result = ~(s & d);
            break;
        case 0b1000:
            result = s & d;
            break;
        case 0b1001:
            result = ~(s ^ d);
            break;
        case 0b1010:
            result = d;
            break;
        case 0b1011:
            result = ~s | d;
            break;
        case 0b1100:
            result = s;
            break;
        case 0b1101:
            result = s | ~d;
            break;
        case 0b1110:
            result = s | d;
            break;
        case 0b1111:
            result = ~Pixel(0);
            break;
        }
        if constexpr ((Table & 0b1000) == 0)
            result |= 0xFF000000u;
        return result;
    }

    // Combines a width x height rectangle, rows pitch words apart. One call per blit
    // keeps the per-row cost to the loop itself, which matters for 32-pixel stamps.
    // The loops cannot throw: saying so spares WebAssembly's exception handling a
    // trip through JavaScript on every blit.
    using RectKernel = void (*)(Pixel* destination, std::ptrdiff_t destinationPitch, const Pixel* source,
        std::ptrdiff_t sourcePitch, std::size_t width, int height) noexcept;

    template<TruthTable Table>
    inline void CombineRect(Pixel* __restrict destination, std::ptrdiff_t destinationPitch,
        const Pixel* __restrict source, std::ptrdiff_t sourcePitch, std::size_t width, int height) noexcept
    {
        for (int row = 0; row < height; ++row, destination += destinationPitch, source += sourcePitch)
            for (std::size_t i = 0; i < width; ++i) {
                if constexpr (ReadsSource(Table))
                    destination[i] = Combine<Table>(source[i], destination[i]);
                else
                    destination[i] = Combine<Table>(0, destination[i]);
            }
    }

    template<TruthTable... Tables>
    constexpr std::array<RectKernel, sizeof...(Tables)> PortableKernels(
        std::integer_sequence<TruthTable, Tables...>)
    {
        return { &CombineRect<Tables>... };
    }

    constexpr auto AllTables = std::make_integer_sequence<TruthTable, 16>();

#if defined(__x86_64__) || defined(__i386__)
    // The same loops built for AVX2, taken when the processor has it: the shipped
    // program stays runnable on any x86 yet uses the wider vectors where they exist.
    template<TruthTable Table>
    __attribute__((target("avx2"))) void CombineRectAvx2(Pixel* destination, std::ptrdiff_t destinationPitch,
        const Pixel* source, std::ptrdiff_t sourcePitch, std::size_t width, int height) noexcept
    {
        CombineRect<Table>(destination, destinationPitch, source, sourcePitch, width, height);
    }

    template<TruthTable... Tables>
    constexpr std::array<RectKernel, sizeof...(Tables)> Avx2Kernels(
        std::integer_sequence<TruthTable, Tables...>)
    {
        return { &CombineRectAvx2<Tables>... };
    }

    bool HasAvx2()
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    }
#else
    bool HasAvx2()
    {
        return false;
    }
#endif

#if defined(__wasm__) && defined(TAMBERLOW_WASM_SIMD)
    // The same loops built for WebAssembly's 128-bit vectors. A module cannot test
    // for them at run time, since a browser without them refuses the whole module, so
    // the build decides: without TAMBERLOW_WASM_SIMD the module holds no vector code.
    template<TruthTable Table>
    __attribute__((target("simd128"))) void CombineRectSimd128(Pixel* destination,
        std::ptrdiff_t destinationPitch, const Pixel* source, std::ptrdiff_t sourcePitch, std::size_t width,
        int height) noexcept
    {
        CombineRect<Table>(destination, destinationPitch, source, sourcePitch, width, height);
    }

    template<TruthTable... Tables>
    constexpr std::array<RectKernel, sizeof...(Tables)> Simd128Kernels(
        std::integer_sequence<TruthTable, Tables...>)
    {
        return { &CombineRectSimd128<Tables>... };
    }

    constexpr bool HasSimd128 = true;
#else
    constexpr bool HasSimd128 = false;
#endif

    bool CanRun(BlitKernels kernels)
    {
        switch (kernels) {
        case BlitKernels::Portable:
            return true;
        case BlitKernels::Avx2:
            return HasAvx2();
        case BlitKernels::Simd128:
            return HasSimd128;
        }
        return false;
    }

    std::array<RectKernel, 16> KernelsOf(BlitKernels kernels)
    {
        switch (kernels) {
#if defined(__x86_64__) || defined(__i386__)
        case BlitKernels::Avx2:
            return Avx2Kernels(AllTables);
#endif
#if defined(__wasm__) && defined(TAMBERLOW_WASM_SIMD)
        case BlitKernels::Simd128:
            return Simd128Kernels(AllTables);
#endif
        default:
            return PortableKernels(AllTables);
        }
    }

    std::array<RectKernel, 16> Kernels = KernelsOf(WidestBlitKernels());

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

BlitKernels WidestBlitKernels()
{
    for (BlitKernels kernels : { BlitKernels::Avx2, BlitKernels::Simd128 })
        if (CanRun(kernels))
            return kernels;
    return BlitKernels::Portable;
}

bool UseBlitKernels(BlitKernels kernels)
{
    if (!CanRun(kernels))
        return false;
    Kernels = KernelsOf(kernels);
    return true;
}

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

    const Pixel* firstSourceRow = sourceRow(0);
    std::ptrdiff_t sourcePitch = !readsSource ? 0
        : sourceCopy.empty()                  ? std::ptrdiff_t(source->width())
                                              : std::ptrdiff_t(count);
    Kernels[table](destination->scanline(clipped.y) + clipped.x, destination->width(), firstSourceRow,
        sourcePitch, count, clipped.height);
    return 1;
}

} // namespace tamberlow
