// SPDX-License-Identifier: MIT
#include "engine/Orientation.h"

#include "engine/OrientationKernels.h"

#include <algorithm>
#include <cstring>

// GCC from 12 on and clang shuffle vectors of four pixels; other compilers get
// the plain loops alone.
#if defined(__GNUC__) && defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector)
#define TAMBERLOW_SHUFFLED_SQUARES
#endif
#endif

namespace tamberlow {

const UprightRows::Placement UprightRows::Placements[8] = {
    { false, false, false }, // 1: upright
    { false, true, false }, // 2: mirrored left to right
    { false, true, true }, // 3: turned half round
    { false, false, true }, // 4: mirrored top to bottom
    { true, false, false }, // 5: transposed
    { true, false, true }, // 6: to be turned a quarter clockwise
    { true, true, true }, // 7: transversed
    { true, true, false }, // 8: to be turned a quarter anticlockwise
};

namespace {

    // Turns the square of 4 x 4 pixels at column x of rows in[0] to in[3] over its
    // diagonal: pixel (x + c) of in[r] becomes pixel (at + r) of out[c].
    using SquareKernel = void (*)(const Pixel* const* in, int x, Pixel* const* out, int at);

    void TurnSquarePortable(const Pixel* const* in, int x, Pixel* const* out, int at)
    {
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                out[column][at + row] = in[row][x + column];
    }

#if defined(TAMBERLOW_SHUFFLED_SQUARES)
    // Four pixels side by side.
    using FourPixels = Pixel __attribute__((vector_size(4 * sizeof(Pixel))));

    FourPixels LoadFour(const Pixel* at)
    {
        FourPixels four;
        std::memcpy(&four, at, sizeof four);
        return four;
    }

    void StoreFour(Pixel* at, FourPixels four)
    {
        std::memcpy(at, &four, sizeof four);
    }

    void TurnSquareShuffled(const Pixel* const* in, int x, Pixel* const* out, int at)
    {
        FourPixels a = LoadFour(in[0] + x);
        FourPixels b = LoadFour(in[1] + x);
        FourPixels c = LoadFour(in[2] + x);
        FourPixels d = LoadFour(in[3] + x);
        FourPixels ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
        FourPixels ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
        FourPixels cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
        FourPixels cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
        StoreFour(out[0] + at, __builtin_shufflevector(ab01, cd01, 0, 1, 4, 5));
        StoreFour(out[1] + at, __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7));
        StoreFour(out[2] + at, __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5));
        StoreFour(out[3] + at, __builtin_shufflevector(ab23, cd23, 2, 3, 6, 7));
    }

    constexpr bool HasShuffledSquares = true;
#else
    constexpr bool HasShuffledSquares = false;
#endif

    constexpr TransposeKernels Widest
        = HasShuffledSquares ? TransposeKernels::Vectors : TransposeKernels::Portable;
    TransposeKernels Kernels = Widest;

    // Stored rows (in the order their pixels take in each upright row) become
    // parts of the upright picture's rows from start on, each stored column a run
    // of rows.size() pixels: in squares of 4 x 4 pixels, one pixel at a time where
    // a square does not fit. Upright row x takes stored column x.
    template<SquareKernel TurnSquare, class UprightRow>
    void PlaceAsColumns(std::span<const Pixel* const> rows, int storedWidth, const UprightRow& uprightRow)
    {
        int rowCount = int(rows.size());
        int squareRows = rowCount / 4 * 4;
        int x = 0;
        for (; x + 4 <= storedWidth; x += 4) {
            Pixel* out[4] = { uprightRow(x), uprightRow(x + 1), uprightRow(x + 2), uprightRow(x + 3) };
            for (int row = 0; row < squareRows; row += 4)
                TurnSquare(rows.data() + row, x, out, row);
            for (int row = squareRows; row < rowCount; ++row)
                for (int column = 0; column < 4; ++column)
                    out[column][row] = rows[std::size_t(row)][x + column];
        }
        for (; x < storedWidth; ++x) {
            Pixel* out = uprightRow(x);
            for (int row = 0; row < rowCount; ++row)
                out[row] = rows[std::size_t(row)][x];
        }
    }

} // namespace

TransposeKernels WidestTransposeKernels()
{
    return Widest;
}

bool UseTransposeKernels(TransposeKernels kernels)
{
    if (kernels == TransposeKernels::Vectors && !HasShuffledSquares)
        return false;
    Kernels = kernels;
    return true;
}

UprightRows::UprightRows(int storedWidth, int storedHeight, int orientation)
    : placement_(Placements[orientation - 1])
    , storedWidth_(storedWidth)
    , storedHeight_(storedHeight)
    , upright_(Placements[orientation - 1].swapsSides ? Surface::Create(storedHeight, storedWidth)
                                                      : Surface::Create(storedWidth, storedHeight))
{
    if (placement_.swapsSides)
        strip_.resize(std::size_t(storedWidth) * BatchRows);
}

std::span<Pixel* const> UprightRows::Rows(int first, int count)
{
    first_ = first;
    count_ = count;
    for (int row = 0; row < count; ++row) {
        int y = placement_.reversesY ? storedHeight_ - 1 - (first + row) : first + row;
        rows_[std::size_t(row)] = placement_.swapsSides
            ? strip_.data() + std::size_t(row) * std::size_t(storedWidth_)
            : upright_.scanline(y);
    }
    return { rows_.data(), std::size_t(count) };
}

void UprightRows::PlaceRows()
{
    if (!placement_.swapsSides) {
        if (placement_.reversesX)
            for (int row = 0; row < count_; ++row)
                std::reverse(rows_[std::size_t(row)], rows_[std::size_t(row)] + storedWidth_);
        return;
    }
    // The strip's rows in the order their pixels take in each upright row.
    std::array<const Pixel*, BatchRows> rows {};
    for (int index = 0; index < count_; ++index)
        rows[std::size_t(index)] = rows_[std::size_t(placement_.reversesY ? count_ - 1 - index : index)];
    int start = placement_.reversesY ? storedHeight_ - first_ - count_ : first_;
    auto uprightRow
        = [&](int x) { return upright_.scanline(placement_.reversesX ? storedWidth_ - 1 - x : x) + start; };
    std::span<const Pixel* const> turned(rows.data(), std::size_t(count_));
#if defined(TAMBERLOW_SHUFFLED_SQUARES)
    if (Kernels == TransposeKernels::Vectors) {
        PlaceAsColumns<TurnSquareShuffled>(turned, storedWidth_, uprightRow);
        return;
    }
#endif
    PlaceAsColumns<TurnSquarePortable>(turned, storedWidth_, uprightRow);
}

} // namespace tamberlow
