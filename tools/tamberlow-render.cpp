// SPDX-License-Identifier: MIT
// Runs the stamping animation without a window and writes the scene as a picture.

#include "engine/Error.h"
#include "engine/MemoryScene.h"
#include "engine/NumberFormat.h"
#include "engine/RasterOperations.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <zlib.h>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

// Only Windows tells a binary file from a text one; a picture is binary everywhere.
#ifndef O_BINARY
#define O_BINARY 0
#endif

using namespace tamberlow;

namespace {

// The formats OUTPUT's extension can ask for, each by its name.
struct OutputFormat {
    std::string_view extension;
    const char* name;
};
constexpr std::array<OutputFormat, 3> OutputFormats { { { ".png", "PNG" }, { ".bmp", "BMP" },
    { ".ppm", "PPM" } } };

// The names in a list of the form "a, b or c".
template<class Range, class Name> std::string Listed(const Range& items, Name name, std::string_view last)
{
    std::vector<std::string> names;
    for (const auto& item : items)
        if (!name(item).empty())
            names.emplace_back(name(item));
    std::string listed;
    for (std::size_t i = 0; i < names.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == names.size() ? std::string(last) : ", ") + names[i];
    return listed;
}

std::string Extensions(std::string_view last)
{
    return Listed(
        OutputFormats, [](const OutputFormat& format) { return format.extension; }, last);
}

// text broken into lines of at most width characters, each after indent spaces.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width)
{
    std::string wrapped;
    std::size_t lineLength = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.find(' ', start), text.size());
        std::string_view word = std::string_view(text).substr(start, end - start);
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            wrapped += '\n';
            lineLength = 0;
        }
        wrapped += lineLength == 0 ? std::string(indent, ' ') : " ";
        wrapped += word;
        lineLength += (lineLength == 0 ? indent : 1) + word.size();
        start = end + 1;
    }
    return wrapped + '\n';
}

std::string Usage()
{
    constexpr std::size_t DescriptionColumn = 20, Width = 79;
    const std::string operationNames = Listed(
        RasterOperations, [](const RasterOperation& operation) { return operation.name; }, ", ");
    return R"(Usage: tamberlow-render BACKGROUND OUTPUT [--stamps N] [--clear] [--clock SECONDS]
                       [--operations FIRST,SECOND] [--patch X,Y,W,H] [--scale N]

)"
        + Wrapped(
            "Loads the picture BACKGROUND (JPEG or BMP) as Tamberlow does, stamps N sprites (default 1; 0 "
            "allowed) at random places as the running animation does, then restores the background if "
            "--clear is given, and writes the scene to OUTPUT in the format its extension names ("
                + Extensions(" or ") + ").",
            0, Width - 1)
        + R"(
  --stamps N        the number of stamps
  --clear           restore the untouched background after stamping
  --clock SECONDS   the time of day, in seconds since midnight, that the first
                    stamp sees; each later stamp sees 0.01 s more, so a run can
                    be repeated exactly. Without it, the real clock is read.
  --operations FIRST,SECOND
)"
        + Wrapped(
            "the raster operations of each stamp's two blits: FIRST combines the mask with the scene, SECOND "
            "then the sprite. The default, MERGEPAINT,SRCAND, is the program's own pairing; the places "
            "and the order of the sprites stay the program's whatever the pairing. Each is one of the "
            "names "
                + operationNames
                + ", or a raster-operation code in hexadecimal, such as 0x00AA0029 (which leaves the scene "
                  "as it is). "
                  "Bits 16 to 23 of a code are its truth table over source 0xCC and destination 0xAA; codes "
                  "that "
                  "also depend on a brush are refused.",
            DescriptionColumn, Width)
        + R"(  --patch X,Y,W,H   write only the W x H pixels at (X, Y) of the scene, which
                    must lie inside it
  --scale N         enlarge the written picture N times (a whole number from 1),
                    each pixel becoming an N x N square, without smoothing
  --help            show this text

Prints one line per stamp: the image number (1 to 3) and the stamp's left and
top edges in pixels, e.g. "1 117 42". On bad arguments or input it prints the
reason on standard error, writes nothing and exits with status 1.
)";
}

struct UsageError {
    std::string message;
};

struct Options {
    std::string background;
    std::string output;
    const char* format = nullptr;
    long long stamps = 1;
    bool clear = false;
    std::optional<double> clock;
    StampOperations operations;
    std::optional<Rect> patch;
    int scale = 1;
};

template<typename Number> Number ParseNumber(std::string_view option, std::string_view text)
{
    Number value {};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw UsageError { std::string(option) + " takes a number, not \"" + std::string(text) + "\"" };
    return value;
}

// The parts of a comma-separated value, which must number count.
std::vector<std::string_view> SplitAtCommas(
    std::string_view option, std::string_view text, std::size_t count, std::string_view form)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (parts.size() != count)
        throw UsageError { std::string(option) + " takes " + std::string(form) + ", not \""
            + std::string(text) + "\"" };
    return parts;
}

const char* FormatFor(const std::string& output)
{
    std::string extension = std::filesystem::path(output).extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const OutputFormat& format : OutputFormats)
        if (extension == format.extension)
            return format.name;
    throw UsageError { "OUTPUT must end in " + Extensions(" or ") + ": \"" + output + "\"" };
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc)
                throw UsageError { std::string(argument) + " needs a value" };
            return argv[++i];
        };
        if (argument == "--stamps") {
            options.stamps = ParseNumber<long long>(argument, value());
            if (options.stamps < 0)
                throw UsageError { "--stamps cannot be negative" };
        } else if (argument == "--clear") {
            options.clear = true;
        } else if (argument == "--clock") {
            options.clock = ParseNumber<double>(argument, value());
            if (!std::isfinite(*options.clock))
                throw UsageError { "--clock takes a finite number of seconds" };
        } else if (argument == "--operations") {
            const ParsedStampOperations operations = ParseStampOperations(value());
            if (!operations.reason.empty())
                throw UsageError { std::string(argument) + operations.reason };
            options.operations = { operations.first, operations.second };
        } else if (argument == "--patch") {
            auto numbers = SplitAtCommas(argument, value(), 4, "four numbers, X,Y,W,H");
            options.patch
                = Rect { ParseNumber<int>(argument, numbers[0]), ParseNumber<int>(argument, numbers[1]),
                      ParseNumber<int>(argument, numbers[2]), ParseNumber<int>(argument, numbers[3]) };
            if (options.patch->empty())
                throw UsageError { "--patch needs a width and a height of at least 1" };
        } else if (argument == "--scale") {
            options.scale = ParseNumber<int>(argument, value());
            if (options.scale < 1)
                throw UsageError { "--scale takes a whole number from 1" };
        } else if (argument.starts_with("--")) {
            throw UsageError { "unknown option " + std::string(argument) };
        } else {
            positional.emplace_back(argument);
        }
    }
    if (positional.size() != 2)
        throw UsageError { "expected BACKGROUND and OUTPUT" };
    options.background = positional[0];
    options.output = positional[1];
    options.format = FormatFor(options.output);
    return options;
}

// The most this renderer writes: a bound on the memory a picture and its enlargement take, far
// beyond any use of it.
constexpr std::int64_t MaxWrittenSide = 65535;
constexpr std::int64_t MaxWrittenPixels = std::int64_t(1) << 28;

// Refuses a part of width x height pixels of the scene whose picture, enlarged as the options say,
// would be more than the renderer writes.
void CheckWrittenSize(const Options& options, std::int64_t width, std::int64_t height)
{
    const std::int64_t scaledWidth = width * options.scale;
    const std::int64_t scaledHeight = height * options.scale;
    if (scaledWidth <= MaxWrittenSide && scaledHeight <= MaxWrittenSide
        && scaledWidth * scaledHeight <= MaxWrittenPixels)
        return;
    if (options.scale > 1)
        throw UsageError { "--scale " + std::to_string(options.scale) + " would make the picture "
            + std::to_string(scaledWidth) + " x " + std::to_string(scaledHeight) + " pixels, more than "
            + std::to_string(MaxWrittenSide) + " on a side or " + std::to_string(MaxWrittenPixels)
            + " in all" };
    if (width > MaxWrittenSide || height > MaxWrittenSide)
        throw Error("the picture to write is " + WithThousands(width) + " x " + WithThousands(height)
            + " pixels, more than the " + WithThousands(MaxWrittenSide) + " on a side this renderer writes");
    throw Error("the picture to write is " + WithThousands(width * height) + " pixels, more than the "
        + WithThousands(MaxWrittenPixels) + " this renderer writes");
}

// The size that a JPEG's frame header or a bitmap's header gives, from the start of a regular
// file alone: none where the file is neither or its header is cut short, and there the loaded
// scene is checked instead.
std::optional<std::pair<std::int64_t, std::int64_t>> StoredSize(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    auto read = [&](std::size_t count) {
        std::vector<std::uint8_t> bytes(count);
        file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(count));
        if (!file)
            bytes.clear();
        return bytes;
    };
    auto big16 = [](const std::vector<std::uint8_t>& bytes, std::size_t at) {
        return std::int64_t(bytes[at]) << 8 | bytes[at + 1];
    };
    auto little32 = [](const std::vector<std::uint8_t>& bytes, std::size_t at) {
        return std::int32_t(std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8
            | std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24);
    };
    std::vector<std::uint8_t> start = read(2);
    if (start == std::vector<std::uint8_t> { 'B', 'M' }) {
        std::vector<std::uint8_t> header = read(24);
        if (header.empty())
            return std::nullopt;
        // OS/2's first header keeps its sides in 16 bits; the others in 32, the height
        // negative for rows stored from the top.
        if (little32(header, 12) == 12)
            return std::pair { std::int64_t(header[16] | header[17] << 8),
                std::int64_t(header[18] | header[19] << 8) };
        return std::pair { std::int64_t(little32(header, 16)), std::abs(std::int64_t(little32(header, 20))) };
    }
    if (start != std::vector<std::uint8_t> { 0xFF, 0xD8 })
        return std::nullopt;
    // The segments up to the frame header: a marker, then its length and data.
    for (;;) {
        std::vector<std::uint8_t> marker = read(2);
        if (marker.empty() || marker[0] != 0xFF)
            return std::nullopt;
        const std::uint8_t code = marker[1];
        if (code == 0xFF) {
            file.seekg(-1, std::ios::cur);
            continue;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue;
        if (code == 0xD9 || code == 0xDA)
            return std::nullopt;
        std::vector<std::uint8_t> length = read(2);
        if (length.empty() || big16(length, 0) < 2)
            return std::nullopt;
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            std::vector<std::uint8_t> sides = read(5);
            if (sides.empty())
                return std::nullopt;
            return std::pair { big16(sides, 3), big16(sides, 1) };
        }
        file.seekg(big16(length, 0) - 2, std::ios::cur);
    }
}

// Refuses, before anything is decoded, a whole scene that would be more than the renderer writes,
// by the size in the background's header. Turning the picture upright swaps its sides, which
// changes neither bound. A patch is checked once the scene shows whether it lies inside.
void CheckWrittenSizeBeforeLoading(const Options& options)
{
    if (options.patch)
        return;
    if (auto stored = StoredSize(options.background))
        CheckWrittenSize(options, stored->first, stored->second);
}

// The part of the scene to write, checked against the scene before any stamp.
Rect WrittenPart(const Options& options, const Surface& scene)
{
    Rect part = options.patch.value_or(scene.rect());
    if (part.x < 0 || part.y < 0 || std::int64_t(part.x) + part.width > scene.width()
        || std::int64_t(part.y) + part.height > scene.height())
        throw UsageError { "--patch " + std::to_string(part.x) + "," + std::to_string(part.y) + ","
            + std::to_string(part.width) + "," + std::to_string(part.height) + " reaches outside the "
            + std::to_string(scene.width()) + " x " + std::to_string(scene.height()) + " scene" };
    CheckWrittenSize(options, part.width, part.height);
    return part;
}

// OUTPUT while it is written: a file under a temporary name beside it, renamed into place once
// whole, so that a failure leaves nothing behind. It is not synced to the disk first, which takes
// as long as encoding a camera photo's BMP, for a picture that can be made again. The first write
// that fails keeps its reason.
class OutputFile {
public:
    explicit OutputFile(const std::string& path)
        : path(path)
    {
        // Created anew, with the permissions the umask leaves, as any new file.
        for (int attempt = 0; !file && attempt < 100; ++attempt) {
            temporary = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
            int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
            if (descriptor >= 0)
                file = fdopen(descriptor, "wb");
            else if (errno != EEXIST)
                break;
        }
        if (!file)
            throw Error(std::strerror(errno));
    }

    ~OutputFile()
    {
        if (file) {
            std::fclose(file);
            std::remove(temporary.c_str());
        }
    }

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Why a write failed, if one did.
    std::optional<std::string> failure;

    void Write(const void* data, std::size_t size)
    {
        // An empty piece may come without any bytes behind it, which fwrite must not be given.
        if (size == 0)
            return;
        if (!failure && std::fwrite(data, 1, size, file) != size)
            failure = std::strerror(errno);
    }

    // Puts the file in place, or throws Error with the reason.
    void Commit()
    {
        if (!failure && std::fflush(file) != 0)
            failure = std::strerror(errno);
        if (failure)
            throw Error(*failure);
        std::FILE* written = std::exchange(file, nullptr);
        if (std::fclose(written) != 0) {
            const std::string reason = std::strerror(errno);
            std::remove(temporary.c_str());
            throw Error(reason);
        }
        // Over a file already there, on Windows too.
        std::error_code renamed;
        std::filesystem::rename(temporary, path, renamed);
        if (renamed) {
            std::remove(temporary.c_str());
            throw Error(renamed.message());
        }
    }

private:
    std::string path;
    std::string temporary;
    std::FILE* file = nullptr;
};

// The pixels to write, rows of 0xffRRGGBB words from the top, pitch words apart.
struct Picture {
    const Pixel* pixels = nullptr;
    std::size_t pitch = 0;
    int width = 0;
    int height = 0;

    [[nodiscard]] const Pixel* row(int y) const { return pixels + pitch * std::size_t(y); }
};

// Red, green and blue bytes of a row, or blue, green and red.
void ToBytes(const Pixel* row, int width, std::uint8_t* bytes, bool blueFirst)
{
    for (int x = 0; x < width; ++x, bytes += 3) {
        bytes[0] = blueFirst ? Blue(row[x]) : Red(row[x]);
        bytes[1] = Green(row[x]);
        bytes[2] = blueFirst ? Red(row[x]) : Blue(row[x]);
    }
}

void PutBigEndian32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = std::uint8_t(value >> (24 - 8 * i));
}

void WritePngChunk(OutputFile& output, const char* type, const std::uint8_t* data, std::size_t size)
{
    std::uint8_t head[8];
    PutBigEndian32(head, std::uint32_t(size));
    std::memcpy(head + 4, type, 4);
    std::uint8_t tail[4];
    // zlib's crc32 of no buffer is its starting value, not the sum so far.
    uLong crc = crc32(0, head + 4, 4);
    if (size > 0)
        crc = crc32(crc, data, uInt(size));
    PutBigEndian32(tail, std::uint32_t(crc));
    output.Write(head, sizeof head);
    output.Write(data, size);
    output.Write(tail, sizeof tail);
}

// A 24-bit PNG. Each row as the difference from the row above, run-length coded at zlib's level 1:
// on a camera photo several times as fast as zlib's default level over every filter, for a file
// about a fifth larger.
void WritePng(const Picture& picture, OutputFile& output)
{
    const std::size_t rowBytes = std::size_t(picture.width) * 3;
    z_stream stream {};
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        throw std::bad_alloc();
    std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&stream, deflateEnd);
    std::vector<std::uint8_t> above(rowBytes), row(rowBytes), filtered(rowBytes + 1), compressed(1 << 16);

    static const std::uint8_t Signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    output.Write(Signature, sizeof Signature);
    std::uint8_t header[13] = {};
    PutBigEndian32(header, std::uint32_t(picture.width));
    PutBigEndian32(header + 4, std::uint32_t(picture.height));
    header[8] = 8; // bits a sample
    header[9] = 2; // RGB
    WritePngChunk(output, "IHDR", header, sizeof header);
    auto deflateInto = [&](const std::uint8_t* data, std::size_t size, int flush) {
        stream.next_in = const_cast<std::uint8_t*>(data);
        stream.avail_in = uInt(size);
        do {
            stream.next_out = compressed.data();
            stream.avail_out = uInt(compressed.size());
            if (deflate(&stream, flush) == Z_STREAM_ERROR)
                throw std::bad_alloc();
            std::size_t made = compressed.size() - stream.avail_out;
            if (made > 0)
                WritePngChunk(output, "IDAT", compressed.data(), made);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && stream.avail_in > 0));
    };
    filtered[0] = 2; // up
    for (int y = 0; y < picture.height; ++y) {
        ToBytes(picture.row(y), picture.width, row.data(), false);
        for (std::size_t i = 0; i < rowBytes; ++i)
            filtered[i + 1] = std::uint8_t(row[i] - above[i]);
        deflateInto(filtered.data(), filtered.size(), Z_NO_FLUSH);
        std::swap(above, row);
    }
    deflateInto(nullptr, 0, Z_FINISH);
    WritePngChunk(output, "IEND", nullptr, 0);
}

// A 24-bit Windows bitmap: rows from the bottom, each pixel as blue, green and red, each row padded
// to four bytes.
void WriteBmp(const Picture& picture, OutputFile& output)
{
    const std::size_t rowBytes = std::size_t(picture.width) * 3;
    const std::size_t paddedRowBytes = (rowBytes + 3) / 4 * 4;
    const std::uint64_t pixelBytes = std::uint64_t(paddedRowBytes) * std::uint64_t(picture.height);
    constexpr std::uint32_t HeadersBytes = 14 + 40;
    std::vector<std::uint8_t> headers;
    auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            headers.push_back(std::uint8_t(value >> 8 * i));
    };
    headers = { 'B', 'M' };
    put(std::uint32_t(std::min<std::uint64_t>(HeadersBytes + pixelBytes, 0xFFFFFFFF)), 4);
    put(0, 4);
    put(HeadersBytes, 4);
    put(40, 4);
    put(std::uint32_t(picture.width), 4);
    put(std::uint32_t(picture.height), 4);
    put(1, 2); // planes
    put(24, 2); // bits a pixel
    put(0, 4); // uncompressed
    put(std::uint32_t(std::min<std::uint64_t>(pixelBytes, 0xFFFFFFFF)), 4);
    put(2835, 4); // 72 dots an inch
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    output.Write(headers.data(), headers.size());
    std::vector<std::uint8_t> row(paddedRowBytes, 0);
    for (int y = picture.height - 1; y >= 0; --y) {
        ToBytes(picture.row(y), picture.width, row.data(), true);
        output.Write(row.data(), row.size());
    }
}

// A binary PPM: its header, then rows from the top of red, green and blue bytes.
void WritePpm(const Picture& picture, OutputFile& output)
{
    const std::string header
        = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    output.Write(header.data(), header.size());
    std::vector<std::uint8_t> row(std::size_t(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        ToBytes(picture.row(y), picture.width, row.data(), false);
        output.Write(row.data(), row.size());
    }
}

// Writes picture to OUTPUT, or throws Error naming the file and the reason.
void Write(const Picture& picture, const Options& options)
{
    const std::string cannotWrite = "Cannot write \"" + options.output + "\": ";
    try {
        std::optional<OutputFile> output;
        try {
            output.emplace(options.output);
        } catch (const Error& error) {
            throw Error(cannotWrite + error.what() + ".");
        }
        const std::string_view format = options.format;
        if (format == "PNG")
            WritePng(picture, *output);
        else if (format == "BMP")
            WriteBmp(picture, *output);
        else
            WritePpm(picture, *output);
        try {
            output->Commit();
        } catch (const Error& error) {
            throw Error(cannotWrite + error.what() + ".");
        }
    } catch (const std::bad_alloc&) {
        throw Error(cannotWrite + "there is not enough memory to write it.");
    }
}

void Render(const Options& options)
{
    MemoryScene scene;
    LocalClock localClock;
    std::optional<TickClock> tickClock;
    if (options.clock)
        tickClock.emplace(*options.clock);
    Clock& clock = tickClock ? static_cast<Clock&>(*tickClock) : localClock;
    SplitMixRandom random;
    StampingAnimation animation(scene.surfaces(), clock, random, options.background, options.operations);

    CheckWrittenSizeBeforeLoading(options);
    animation.LoadBackground();
    Rect part = WrittenPart(options, scene.picBack.surface());
    for (long long stamp = 0; stamp < options.stamps; ++stamp) {
        animation.StampNext();
        std::printf(
            "%d %d %d\n", int(animation.spriteNo()), int(animation.stampX()), int(animation.stampY()));
    }
    if (options.clear)
        animation.ClearPicture();

    // The scene's own pixels, read in place: copying a camera photo first takes a good part of a run.
    const Surface& surface = scene.picBack.surface();
    Picture picture { surface.scanline(part.y) + part.x, std::size_t(surface.width()), part.width,
        part.height };
    std::vector<Pixel> enlarged;
    if (options.scale > 1) {
        const int scale = options.scale;
        try {
            enlarged.resize(std::size_t(part.width) * scale * std::size_t(part.height) * scale);
        } catch (const std::bad_alloc&) {
            throw Error("Cannot write \"" + options.output + "\": there is not enough memory to write it.");
        }
        const Picture original = picture;
        picture
            = { enlarged.data(), std::size_t(part.width) * scale, part.width * scale, part.height * scale };
        for (int y = 0; y < picture.height; ++y) {
            Pixel* row = enlarged.data() + picture.pitch * std::size_t(y);
            const Pixel* from = original.row(y / scale);
            for (int x = 0; x < picture.width; ++x)
                row[x] = from[x / scale];
        }
    }
    Write(picture, options);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help") {
            std::cout << Usage();
            return 0;
        }
    try {
        Render(ParseOptions(argc, argv));
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "tamberlow-render: " << error.message << "\n\n" << Usage();
    } catch (const std::exception& error) {
        std::cerr << "tamberlow-render: " << error.what() << '\n';
    }
    return 1;
}
