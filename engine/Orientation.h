// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Surface.h"

#include <array>
#include <span>
#include <vector>

namespace tamberlow {

// Writes the rows of a picture, as its decoder gives them from the top, into the
// surface that shows it upright as its Exif orientation says.
class UprightRows {
public:
    // The most rows a batch may hold.
    static constexpr int BatchRows = 16;

    // For a picture stored as storedWidth x storedHeight pixels with an Exif
    // orientation from 1 to 8 (1 upright, 6 to be turned a quarter clockwise, ...).
    // Throws Error when memory cannot hold the upright surface.
    UprightRows(int storedWidth, int storedHeight, int orientation);

    // Where stored rows first to first + count - 1 are to be written, of
    // storedWidth pixels each, count at most BatchRows: straight into the surface
    // where rows stay rows, else into a strip that PlaceRows turns.
    [[nodiscard]] std::span<Pixel* const> Rows(int first, int count);

    // Puts the rows that the last call to Rows gave, now written, in their places.
    void PlaceRows();

    // The upright picture, once every stored row is placed.
    [[nodiscard]] Surface Take() { return std::move(upright_); }

private:
    // Where stored pixel (x, y) goes: to (y, x) when the sides swap, else to
    // (x, y), x counted from the stored right and y from the stored bottom where
    // the flags say so.
    struct Placement {
        bool swapsSides;
        bool reversesX;
        bool reversesY;
    };
    static const Placement Placements[8];

    Placement placement_;
    int storedWidth_;
    int storedHeight_;
    Surface upright_;
    std::vector<Pixel> strip_;
    std::array<Pixel*, BatchRows> rows_ {};
    int first_ = 0;
    int count_ = 0;
};

} // namespace tamberlow
