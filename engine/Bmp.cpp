// SPDX-License-Identifier: MIT
#include "engine/Bmp.h"

#include "engine/Error.h"
#include "engine/PictureLimits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <optional>
#include <string>

namespace tamberlow {

namespace {

    constexpr std::size_t FileHeaderSize = 14;

    // The kinds of information header, which a file tells apart by its size alone:
    // OS/2 1.x's core header; OS/2 2.x's; and Windows's, the 40-byte one and its
    // versions 2 to 5, which add the bit-field masks (from version 2 on) and colour
    // space fields to it.
    enum class HeaderKind { Core, Os2, Info, V2, V3, V4, V5 };

    struct HeaderSize {
        HeaderKind kind;
        std::uint32_t size;
    };
    constexpr HeaderSize HeaderSizes[] = { { HeaderKind::Core, 12 }, { HeaderKind::Info, 40 },
        { HeaderKind::V2, 52 }, { HeaderKind::V3, 56 }, { HeaderKind::V4, 108 }, { HeaderKind::V5, 124 } };
    // OS/2 2.x headers run from 16 to 64 bytes, every size that is no other kind's;
    // the fields a shorter one leaves out are zero.
    constexpr std::uint32_t SmallestOs2HeaderSize = 16;
    constexpr std::uint32_t LargestOs2HeaderSize = 64;

    // The red, green and blue masks, 4 bytes each: at this offset in the headers
    // from version 2 on, right after a 40-byte header.
    constexpr std::size_t MasksInHeader = 40;
    constexpr std::size_t MasksSize = 12;

    std::optional<HeaderKind> KindOfHeader(std::uint32_t size)
    {
        for (const HeaderSize& known : HeaderSizes)
            if (known.size == size)
                return known.kind;
        if (size >= SmallestOs2HeaderSize && size <= LargestOs2HeaderSize)
            return HeaderKind::Os2;
        return std::nullopt;
    }

    enum Compression : std::uint32_t {
        Uncompressed = 0,
        Rle8 = 1,
        Rle4 = 2,
        BitFields = 3,
        EmbeddedJpeg = 4,
        EmbeddedPng = 5,
        // What methods 3 and 4 mean under an OS/2 2.x header.
        Os2Huffman = 3,
        Os2Rle24 = 4
    };

    std::string CompressionName(std::uint32_t compression, bool os2)
    {
        if (os2) {
            if (compression == Os2Huffman)
                return " (Huffman 1D)";
            return compression == Os2Rle24 ? " (24-bit run-length encoding)" : "";
        }
        switch (compression) {
        case EmbeddedJpeg:
            return " (embedded JPEG)";
        case EmbeddedPng:
            return " (embedded PNG)";
        default:
            return "";
        }
    }

    std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t at)
    {
        assert(at + 2 <= bytes.size());
        return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
    }

    std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at)
    {
        return U16(bytes, at) | std::uint32_t(U16(bytes, at + 2)) << 16;
    }

    // A colour channel packed in a pixel word: where its bits lie and how to widen
    // them to 8 bits.
    struct Channel {
        std::uint32_t mask = 0;
        int shift = 0;
        std::uint32_t maximum = 0;

        [[nodiscard]] std::uint8_t operator()(std::uint32_t word) const
        {
            std::uint64_t value = (word & mask) >> shift;
            return std::uint8_t((value * 255 + maximum / 2) / maximum);
        }
    };

    struct Format {
        HeaderKind kind = HeaderKind::Info;
        std::uint32_t headerSize = 0;
        int width = 0;
        int height = 0;
        bool topDown = false;
        int bitsPerPixel = 0;
        std::uint32_t compression = Uncompressed;
        std::uint32_t coloursUsed = 0;
        std::array<Channel, 3> channels; // red, green, blue, for 16 and 32 bits
        std::array<Pixel, 256> palette {};
        std::size_t paletteSize = 0;
    };

    Channel MakeChannel(std::uint32_t mask, int bitsPerPixel)
    {
        if (mask == 0)
            throw Error("a bit-field mask of the bitmap is empty");
        if (bitsPerPixel < 32 && mask >> bitsPerPixel != 0)
            throw Error("a bit-field mask of the bitmap is wider than its " + std::to_string(bitsPerPixel)
                + "-bit pixels");
        int shift = std::countr_zero(mask);
        std::uint32_t bits = mask >> shift;
        if ((bits & (bits + 1)) != 0)
            throw Error("a bit-field mask of the bitmap is not one run of bits");
        return { mask, shift, bits };
    }

    std::array<Channel, 3> MakeChannels(std::uint32_t red, std::uint32_t green, std::uint32_t blue, int bits)
    {
        if ((red & green) != 0 || (red & blue) != 0 || (green & blue) != 0)
            throw Error("the bit-field masks of the bitmap overlap");
        return { MakeChannel(red, bits), MakeChannel(green, bits), MakeChannel(blue, bits) };
    }

    // The file header: where the pixel data starts. Its file-size field is not
    // read: common writers fill it wrongly, and the pixel offset and the data
    // actually present are what matter.
    std::size_t ReadFileHeader(std::span<const std::uint8_t> bytes)
    {
        if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
            throw Error("it is not a bitmap file: it does not start with \"BM\"");
        if (bytes.size() < FileHeaderSize)
            throw Error("the bitmap header is truncated");
        return U32(bytes, 10);
    }

    // Whether pixels of the format's depth can be coded with its compression,
    // under its kind of header.
    void CheckCoding(const Format& format)
    {
        int bits = format.bitsPerPixel;
        bool os2 = format.kind == HeaderKind::Os2;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            throw Error(
                "the bitmap has " + std::to_string(bits) + " bits per pixel, which is not a valid depth");
        if (format.kind == HeaderKind::Core && (bits == 16 || bits == 32))
            throw Error("an OS/2 bitmap cannot have " + std::to_string(bits) + " bits per pixel");
        std::uint32_t compression = format.compression;
        if (compression != Uncompressed && compression != Rle8 && compression != Rle4
            && (compression != BitFields || os2))
            throw Error("compression method " + std::to_string(compression)
                + CompressionName(compression, os2) + " is not supported");
        if (compression == BitFields && bits != 16 && bits != 32)
            throw Error("bit-field compression does not go with " + std::to_string(bits) + " bits per pixel");
        if ((compression == Rle8 && bits != 8) || (compression == Rle4 && bits != 4))
            throw Error(std::string(compression == Rle8 ? "8" : "4")
                + "-bit run-length encoding does not go with " + std::to_string(bits) + " bits per pixel");
    }

    // The information header after the file header, with every field the pixels
    // depend on checked: its kind, the picture's size, depth and compression.
    Format ReadInfoHeader(
        std::span<const std::uint8_t> bytes, std::size_t pixelOffset, std::int64_t physicalMemory)
    {
        if (bytes.size() < FileHeaderSize + 4)
            throw Error("the bitmap header is truncated");
        Format format;
        format.headerSize = U32(bytes, FileHeaderSize);
        std::optional<HeaderKind> kind = KindOfHeader(format.headerSize);
        if (!kind)
            throw Error("a bitmap information header of " + std::to_string(format.headerSize)
                + " bytes is not a kind this program reads");
        format.kind = *kind;
        if (bytes.size() - FileHeaderSize < format.headerSize)
            throw Error("the bitmap header is truncated");
        std::span<const std::uint8_t> header = bytes.subspan(FileHeaderSize, format.headerSize);
        if (pixelOffset > bytes.size())
            throw Error("the pixel data starts beyond the end of the file");

        bool core = format.kind == HeaderKind::Core;
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::uint32_t planes = 0;
        auto fieldOrZero = [&](std::size_t at) { return at + 4 <= header.size() ? U32(header, at) : 0; };
        if (core) {
            width = U16(header, 4);
            height = U16(header, 6);
            planes = U16(header, 8);
            format.bitsPerPixel = U16(header, 10);
        } else {
            width = std::int32_t(U32(header, 4));
            height = std::int32_t(U32(header, 8));
            planes = U16(header, 12);
            format.bitsPerPixel = U16(header, 14);
            format.compression = fieldOrZero(16);
            format.coloursUsed = fieldOrZero(32);
        }
        if (planes != 1)
            throw Error("the bitmap has " + std::to_string(planes) + " colour planes; it must have 1");
        format.topDown = height < 0;
        CheckPictureSize(
            "bitmap", width, format.topDown ? -height : height, std::int64_t(bytes.size()), physicalMemory);
        format.width = int(width);
        format.height = int(format.topDown ? -height : height);
        CheckCoding(format);
        return format;
    }

    // The colour channels of 16- and 32-bit pixels: bit fields from the masks, or
    // the default 5-5-5 and 8-8-8. Gives where the palette would start, after the
    // header and the masks that follow a 40-byte header.
    std::size_t ReadMasks(std::span<const std::uint8_t> bytes, Format& format)
    {
        int bits = format.bitsPerPixel;
        std::size_t tableStart = FileHeaderSize + format.headerSize;
        if (format.compression == BitFields) {
            std::span<const std::uint8_t> masks;
            if (format.kind == HeaderKind::Info) {
                if (bytes.size() - tableStart < MasksSize)
                    throw Error("the bitmap's bit-field masks are truncated");
                masks = bytes.subspan(tableStart, MasksSize);
                tableStart += MasksSize;
            } else {
                masks = bytes.subspan(FileHeaderSize + MasksInHeader, MasksSize);
            }
            format.channels = MakeChannels(U32(masks, 0), U32(masks, 4), U32(masks, 8), bits);
        } else if (bits == 16) {
            format.channels = MakeChannels(0x7C00, 0x03E0, 0x001F, bits);
        } else if (bits == 32) {
            format.channels = MakeChannels(0xFF0000, 0xFF00, 0xFF, bits);
        }
        return tableStart;
    }

    // The palette of pictures of up to 8 bits a pixel, from tableStart up to the
    // pixel data: 3 bytes a colour after a core header, 4 after the others.
    void ReadPalette(
        std::span<const std::uint8_t> bytes, std::size_t tableStart, std::size_t pixelOffset, Format& format)
    {
        int bits = format.bitsPerPixel;
        if (bits > 8) {
            if (pixelOffset < tableStart)
                throw Error("the bitmap's pixel data starts inside its header");
            return;
        }
        std::size_t maximum = std::size_t(1) << bits;
        if (format.coloursUsed > maximum)
            throw Error("the bitmap's palette has " + std::to_string(format.coloursUsed)
                + " colours, more than " + std::to_string(maximum) + " for " + std::to_string(bits)
                + " bits per pixel");
        format.paletteSize = format.coloursUsed == 0 ? maximum : format.coloursUsed;
        std::size_t entrySize = format.kind == HeaderKind::Core ? 3 : 4;
        if (pixelOffset < tableStart || (pixelOffset - tableStart) / entrySize < format.paletteSize)
            throw Error("the bitmap's palette of " + std::to_string(format.paletteSize)
                + " colours does not fit before its pixel data");
        for (std::size_t index = 0; index < format.paletteSize; ++index) {
            std::size_t entry = tableStart + index * entrySize;
            format.palette[index] = Rgb(bytes[entry + 2], bytes[entry + 1], bytes[entry]);
        }
    }

    Pixel PaletteColour(const Format& format, unsigned index)
    {
        if (index >= format.paletteSize)
            throw Error("a pixel of the bitmap is colour " + std::to_string(index) + " of a palette of "
                + std::to_string(format.paletteSize));
        return format.palette[index];
    }

    void DecodeRow(const Format& format, const std::uint8_t* row, Pixel* out)
    {
        switch (format.bitsPerPixel) {
        case 1:
        case 4:
        case 8: {
            int bits = format.bitsPerPixel;
            int perByte = 8 / bits;
            unsigned indexMask = (1u << bits) - 1;
            for (int x = 0; x < format.width; ++x) {
                int shift = 8 - bits * (x % perByte + 1);
                out[x] = PaletteColour(format, unsigned(row[x / perByte] >> shift) & indexMask);
            }
            break;
        }
        case 16:
        case 32: {
            const auto& [red, green, blue] = format.channels;
            int bytesPerPixel = format.bitsPerPixel / 8;
            for (int x = 0; x < format.width; ++x) {
                const std::uint8_t* at = row + std::size_t(x) * bytesPerPixel;
                std::uint32_t word = std::uint32_t(at[0] | at[1] << 8);
                if (bytesPerPixel == 4)
                    word |= std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
                out[x] = Rgb(red(word), green(word), blue(word));
            }
            break;
        }
        case 24:
            for (int x = 0; x < format.width; ++x, row += 3)
                out[x] = Rgb(row[2], row[1], row[0]);
            break;
        }
    }

    // The second byte of a run-length code whose first, the count, is 0; larger
    // values start a run of that many pixels stored one by one.
    enum Escape : std::uint8_t { EndOfLine = 0, EndOfBitmap = 1, Move = 2 };

    // Walks run-length-encoded pixel data (RLE8 or RLE4) from its first code to
    // its end-of-bitmap mark, handing every pixel it sets to paint(x, fileRow,
    // colour), fileRow counted in the order the rows are stored. Throws for a code
    // cut short, a run or a move past the end of a row or of the bitmap, a colour
    // outside the palette, and data that ends before the mark.
    template<typename Paint>
    void WalkRunLengths(const Format& format, std::span<const std::uint8_t> data, Paint paint)
    {
        const bool fourBits = format.bitsPerPixel == 4;
        const std::string truncated = "the run-length-encoded pixel data is truncated: it ends ";
        std::size_t at = 0;
        auto take = [&](std::size_t count) {
            if (data.size() - at < count)
                throw Error(truncated + "inside a run");
            at += count;
            return data.data() + at - count;
        };
        // Writers encode the padding of each row too, as an uncompressed bitmap
        // stores it; those pixels are not shown.
        const int paddedWidth
            = int((std::int64_t(format.width) * format.bitsPerPixel + 31) / 32 * 32 / format.bitsPerPixel);
        const std::string bitmap
            = "the " + std::to_string(format.width) + " × " + std::to_string(format.height) + " bitmap";
        int x = 0;
        int row = 0;
        // Checks that a run of count pixels fits at x; gives how many of them are shown.
        auto checkRun = [&](int count) {
            if (row == format.height)
                throw Error("a run comes after the last row of " + bitmap);
            if (count > paddedWidth - x)
                throw Error("a run of " + std::to_string(count) + (count == 1 ? " pixel" : " pixels")
                    + " from column " + std::to_string(x) + " goes past the end of a row of " + bitmap
                    + ", padding included");
            return std::clamp(format.width - x, 0, count);
        };
        for (;;) {
            if (at == data.size())
                throw Error(truncated + "before its end-of-bitmap mark");
            const std::uint8_t* code = take(2);
            if (code[0] > 0) {
                int count = code[0];
                int shown = checkRun(count);
                // Four-bit pixels alternate between the two halves of the byte.
                unsigned value = code[1];
                unsigned indices[2] = { fourBits ? value >> 4 : value, fourBits ? value & 0xF : value };
                for (int i = 0; i < shown; ++i)
                    paint(x + i, row, PaletteColour(format, indices[i % 2]));
                x += count;
            } else if (code[1] == EndOfLine) {
                if (row == format.height)
                    throw Error("an end of line comes after the last row of " + bitmap);
                x = 0;
                ++row;
            } else if (code[1] == EndOfBitmap) {
                return;
            } else if (code[1] == Move) {
                const std::uint8_t* move = take(2);
                if (move[0] > paddedWidth - x || move[1] > format.height - row)
                    throw Error("a move of (" + std::to_string(move[0]) + ", " + std::to_string(move[1])
                        + ") from column " + std::to_string(x) + " goes past the edge of " + bitmap);
                x += move[0];
                row += move[1];
            } else {
                int count = code[1];
                int shown = checkRun(count);
                std::size_t bytes = fourBits ? (std::size_t(count) + 1) / 2 : std::size_t(count);
                // The stored pixels are padded to a whole number of 16-bit words.
                const std::uint8_t* stored = take(bytes + bytes % 2);
                for (int i = 0; i < shown; ++i) {
                    unsigned index = fourBits ? (stored[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0xFu : stored[i];
                    paint(x + i, row, PaletteColour(format, index));
                }
                x += count;
            }
        }
    }

    Surface DecodeRunLengths(const Format& format, std::span<const std::uint8_t> data)
    {
        // Every code is checked before the picture is allocated, so that damaged data
        // claiming a large picture costs no memory.
        WalkRunLengths(format, data, [](int, int, Pixel) {});
        // Pixels that no code sets (passed over by a move, or left by an early end
        // of a line or of the bitmap) take palette entry 0, as common decoders show
        // them.
        Surface surface = Surface::Filled(format.width, format.height, format.palette[0]);
        WalkRunLengths(format, data, [&](int x, int fileRow, Pixel colour) {
            surface.scanline(format.topDown ? fileRow : format.height - 1 - fileRow)[x] = colour;
        });
        return surface;
    }

    // The pixels of an uncompressed bitmap, rows padded to 32 bits.
    Surface DecodeRows(const Format& format, std::span<const std::uint8_t> data)
    {
        std::uint64_t rowBits = std::uint64_t(format.width) * std::uint64_t(format.bitsPerPixel);
        std::uint64_t stride = (rowBits + 31) / 32 * 4;
        // The last row's padding is never read, so it may be missing.
        std::uint64_t needed = stride * std::uint64_t(format.height - 1) + (rowBits + 7) / 8;
        std::uint64_t present = data.size();
        if (present < needed)
            throw Error("the pixel data is truncated: " + std::to_string(format.width) + " × "
                + std::to_string(format.height) + " pixels at " + std::to_string(format.bitsPerPixel)
                + " bits need " + std::to_string(needed) + " bytes, and the file holds "
                + std::to_string(present) + " after the pixel offset");

        Surface surface = Surface::Create(format.width, format.height);
        for (int y = 0; y < format.height; ++y) {
            int fileRow = format.topDown ? y : format.height - 1 - y;
            DecodeRow(format, data.data() + std::size_t(fileRow) * stride, surface.scanline(y));
        }
        return surface;
    }

} // namespace

Surface DecodeBmp(std::span<const std::uint8_t> bytes, std::int64_t physicalMemory)
{
    std::size_t pixelOffset = ReadFileHeader(bytes);
    Format format = ReadInfoHeader(bytes, pixelOffset, physicalMemory);
    std::size_t tableStart = ReadMasks(bytes, format);
    ReadPalette(bytes, tableStart, pixelOffset, format);
    std::span<const std::uint8_t> pixels = bytes.subspan(pixelOffset);
    if (format.compression == Rle8 || format.compression == Rle4)
        return DecodeRunLengths(format, pixels);
    return DecodeRows(format, pixels);
}

} // namespace tamberlow
