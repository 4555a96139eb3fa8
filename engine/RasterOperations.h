// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamberlow {

// One of the sixteen raster operations of source and destination alone.
struct RasterOperation {
    std::uint32_t code;
    // Its published name; empty where it has none.
    std::string_view name;
    // What it makes of each bit of source S and destination D.
    std::string_view formula;
};

// Ordered by truth table, from 0x00 to 0xFF.
extern const std::array<RasterOperation, 16> RasterOperations;

// What the text asks for: an operation's published name, such as SRCAND, or a code
// in hexadecimal, such as 0x008800C6; or why it asks for none.
struct ParsedRasterOperation {
    std::uint32_t code = 0;
    // Empty when the text names an operation that BitBlt draws.
    std::string reason;
};

[[nodiscard]] ParsedRasterOperation ParseRasterOperation(std::string_view text);

// What FIRST,SECOND asks for: the two operations of a stamp's blits, each as
// ParseRasterOperation reads it; or why it asks for none, worded to follow the
// name of the option that was given the text.
struct ParsedStampOperations {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    // Empty when both name operations that BitBlt draws.
    std::string reason;
};

[[nodiscard]] ParsedStampOperations ParseStampOperations(std::string_view text);

} // namespace tamberlow
