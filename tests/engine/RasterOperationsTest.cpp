// SPDX-License-Identifier: MIT
#include "engine/RasterOperations.h"

#include "engine/BitBlt.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

using namespace tamberlow;

namespace {

// Reads a formula such as "(NOT S) OR D" for one pair of bits: NOT binds to the operand
// or bracket after it, and the formulas bracket everything else.
class FormulaReader {
public:
    FormulaReader(std::string_view formula, bool s, bool d)
        : rest(formula)
        , s(s)
        , d(d)
    {
    }

    bool Value()
    {
        bool value = Operand();
        while (!rest.empty()) {
            if (Take(" AND "))
                value = Operand() && value;
            else if (Take(" OR "))
                value = Operand() || value;
            else if (Take(" XOR "))
                value = Operand() != value;
            else
                break;
        }
        return value;
    }

    [[nodiscard]] bool finished() const { return rest.empty(); }

private:
    bool Operand()
    {
        if (Take("NOT "))
            return !Operand();
        if (Take("(")) {
            const bool value = Value();
            EXPECT_TRUE(Take(")")) << "unclosed bracket";
            return value;
        }
        if (Take("S"))
            return s;
        if (Take("D"))
            return d;
        if (Take("0, black"))
            return false;
        if (Take("1, white"))
            return true;
        ADD_FAILURE() << "unreadable at \"" << rest << "\"";
        rest = {};
        return false;
    }

    bool Take(std::string_view token)
    {
        if (!rest.starts_with(token))
            return false;
        rest.remove_prefix(token.size());
        return true;
    }

    std::string_view rest;
    bool s;
    bool d;
};

TEST(RasterOperations, EachFormulaComputesItsCodesTruthTable)
{
    unsigned expectedTable = 0;
    for (const RasterOperation& operation : RasterOperations) {
        SCOPED_TRACE(std::string(operation.formula));
        unsigned table = 0;
        // Source 0xCC and destination 0xAA give each bit of the table its pair of S and D.
        for (int bit = 0; bit < 8; ++bit) {
            FormulaReader reader(operation.formula, 0xCC >> bit & 1, 0xAA >> bit & 1);
            table |= unsigned(reader.Value()) << bit;
            EXPECT_TRUE(reader.finished());
        }
        EXPECT_EQ(operation.code >> 16 & 0xFF, table);
        EXPECT_EQ(table, expectedTable) << "ordered by truth table, each once";
        expectedTable += 0x11;
    }
}

TEST(RasterOperations, NamesAreThePublishedOnes)
{
    const std::pair<std::string_view, std::uint32_t> published[]
        = { { "BLACKNESS", BLACKNESS }, { "NOTSRCERASE", NOTSRCERASE }, { "NOTSRCCOPY", NOTSRCCOPY },
              { "SRCERASE", SRCERASE }, { "DSTINVERT", DSTINVERT }, { "SRCINVERT", SRCINVERT },
              { "SRCAND", SRCAND }, { "MERGEPAINT", MERGEPAINT }, { "SRCCOPY", SRCCOPY },
              { "SRCPAINT", SRCPAINT }, { "WHITENESS", WHITENESS } };
    int named = 0;
    for (const RasterOperation& operation : RasterOperations)
        if (!operation.name.empty()) {
            ++named;
            EXPECT_EQ(ParseRasterOperation(operation.name).code, operation.code) << operation.name;
        }
    EXPECT_EQ(named, int(std::size(published)));
    for (auto [name, code] : published) {
        const ParsedRasterOperation parsed = ParseRasterOperation(name);
        EXPECT_EQ(parsed.code, code) << name;
        EXPECT_EQ(parsed.reason, "") << name;
    }
}

TEST(RasterOperations, ParsesCodesAndRefusesWhatItCannotDraw)
{
    struct Case {
        std::string_view text;
        std::uint32_t code;
        std::string_view reason;
    };
    const Case cases[] = {
        { "0x00AA0029", 0x00AA0029, "" },
        { "0x00aa0029", 0x00AA0029, "" },
        { "0X008800C6", SRCAND, "" },
        { "srcand", 0,
            "\"srcand\" is not a raster operation; give a name such as SRCAND or a code such as 0x008800C6" },
        { "PATCOPY", 0,
            "\"PATCOPY\" is not a raster operation; give a name such as SRCAND or a code such as "
            "0x008800C6" },
        { "", 0, "\"\" is not a raster operation; give a name such as SRCAND or a code such as 0x008800C6" },
        { "0x01CC0020", 0,
            "0x01CC0020 is not a raster-operation code, a hexadecimal number up to 0x00FFFFFF" },
        { "0xCCG", 0, "0xCCG is not a raster-operation code, a hexadecimal number up to 0x00FFFFFF" },
        { "0x", 0, "0x is not a raster-operation code, a hexadecimal number up to 0x00FFFFFF" },
        { "0x00F00021", 0,
            "0x00F00021 needs a brush (its truth table depends on the pattern); only operations of source "
            "and "
            "destination alone are drawn" },
    };
    for (const Case& c : cases) {
        const ParsedRasterOperation parsed = ParseRasterOperation(c.text);
        EXPECT_EQ(parsed.code, c.code) << c.text;
        EXPECT_EQ(parsed.reason, c.reason) << c.text;
    }
}

TEST(RasterOperations, ParsesAStampsPairAndSaysWhichHalfIsWrong)
{
    struct Case {
        std::string_view text;
        std::uint32_t first;
        std::uint32_t second;
        std::string_view reason;
    };
    const Case cases[] = {
        { "MERGEPAINT,SRCAND", MERGEPAINT, SRCAND, "" },
        { "SRCINVERT,0x00dd0228", SRCINVERT, 0x00DD0228, "" },
        { "SRCAND", 0, 0, " takes two raster operations, FIRST,SECOND, not \"SRCAND\"" },
        { "SRCAND,SRCPAINT,SRCCOPY", 0, 0,
            " takes two raster operations, FIRST,SECOND, not \"SRCAND,SRCPAINT,SRCCOPY\"" },
        { "SRCAND,", 0, 0,
            ": \"\" is not a raster operation; give a name such as SRCAND or a code such as 0x008800C6" },
        { "PATCOPY,0x00F00021", 0, 0,
            ": \"PATCOPY\" is not a raster operation; give a name such as SRCAND or a code such as "
            "0x008800C6" },
        { "SRCAND,0x00F00021", 0, 0,
            ": 0x00F00021 needs a brush (its truth table depends on the pattern); only operations of "
            "source and destination alone are drawn" },
    };
    for (const Case& c : cases) {
        const ParsedStampOperations parsed = ParseStampOperations(c.text);
        EXPECT_EQ(parsed.first, c.first) << c.text;
        EXPECT_EQ(parsed.second, c.second) << c.text;
        EXPECT_EQ(parsed.reason, c.reason) << c.text;
    }
}

} // namespace
