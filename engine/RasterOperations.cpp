// SPDX-License-Identifier: MIT
#include "engine/RasterOperations.h"

#include "engine/BitBlt.h"

#include <charconv>

namespace tamberlow {

const std::array<RasterOperation, 16> RasterOperations { {
    { BLACKNESS, "BLACKNESS", "0, black" },
    { NOTSRCERASE, "NOTSRCERASE", "NOT (S OR D)" },
    { 0x00220326, "", "(NOT S) AND D" },
    { NOTSRCCOPY, "NOTSRCCOPY", "NOT S" },
    { SRCERASE, "SRCERASE", "S AND (NOT D)" },
    { DSTINVERT, "DSTINVERT", "NOT D" },
    { SRCINVERT, "SRCINVERT", "S XOR D" },
    { 0x007700E6, "", "NOT (S AND D)" },
    { SRCAND, "SRCAND", "S AND D" },
    { 0x00990066, "", "NOT (S XOR D)" },
    { 0x00AA0029, "", "D" },
    { MERGEPAINT, "MERGEPAINT", "(NOT S) OR D" },
    { SRCCOPY, "SRCCOPY", "S" },
    { 0x00DD0228, "", "S OR (NOT D)" },
    { SRCPAINT, "SRCPAINT", "S OR D" },
    { WHITENESS, "WHITENESS", "1, white" },
} };

ParsedRasterOperation ParseRasterOperation(std::string_view text)
{
    for (const RasterOperation& operation : RasterOperations)
        if (!operation.name.empty() && text == operation.name)
            return { operation.code, {} };
    auto refused = [text](std::string_view before, std::string_view after) {
        std::string reason(before);
        reason.append(text).append(after);
        return ParsedRasterOperation { 0, reason };
    };
    if (!text.starts_with("0x") && !text.starts_with("0X"))
        return refused(
            "\"", "\" is not a raster operation; give a name such as SRCAND or a code such as 0x008800C6");
    std::uint32_t code = 0;
    const std::string_view digits = text.substr(2);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
    if (error != std::errc() || end != digits.data() + digits.size() || code > 0x00FFFFFF)
        return refused("", " is not a raster-operation code, a hexadecimal number up to 0x00FFFFFF");
    // Bits 16 to 23 are the truth table over pattern 0xF0, source 0xCC and destination 0xAA:
    // the pattern is ignored where both of its halves agree.
    const unsigned truthTable = code >> 16 & 0xFF;
    if (truthTable >> 4 != (truthTable & 0xF))
        return refused("",
            " needs a brush (its truth table depends on the pattern); only operations of source and "
            "destination alone are drawn");
    return { code, {} };
}

ParsedStampOperations ParseStampOperations(std::string_view text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
        return { 0, 0, " takes two raster operations, FIRST,SECOND, not \"" + std::string(text) + "\"" };
    const ParsedRasterOperation first = ParseRasterOperation(text.substr(0, comma));
    if (!first.reason.empty())
        return { 0, 0, ": " + first.reason };
    const ParsedRasterOperation second = ParseRasterOperation(text.substr(comma + 1));
    if (!second.reason.empty())
        return { 0, 0, ": " + second.reason };
    return { first.code, second.code, {} };
}

} // namespace tamberlow
