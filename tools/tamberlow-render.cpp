// SPDX-License-Identifier: MIT
// Runs the stamping animation without a window and writes the scene as a picture.

#include "engine/Error.h"
#include "engine/MemoryScene.h"

#include <QBuffer>
#include <QImage>
#include <QSaveFile>

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace tamberlow;

namespace {

constexpr std::string_view Usage
    = R"(Usage: tamberlow-render BACKGROUND OUTPUT [--stamps N] [--clear] [--clock SECONDS]
                       [--operations FIRST,SECOND] [--patch X,Y,W,H] [--scale N]

Loads the picture BACKGROUND (JPEG or BMP) as Tamberlow does, stamps N sprites
(default 1; 0 allowed) at random places as the running animation does, then
restores the background if --clear is given, and writes the scene to OUTPUT as
PNG or BMP, chosen by OUTPUT's extension (.png or .bmp).

  --stamps N        the number of stamps
  --clear           restore the untouched background after stamping
  --clock SECONDS   the time of day, in seconds since midnight, that the first
                    stamp sees; each later stamp sees 0.01 s more, so a run can
                    be repeated exactly. Without it, the real clock is read.
  --operations FIRST,SECOND
                    the raster operations of each stamp's two blits: FIRST
                    combines the mask with the scene, SECOND then the sprite.
                    The default, MERGEPAINT,SRCAND, is the program's own pairing;
                    the places and the order of the sprites stay the program's
                    whatever the pairing. Each is one of the names BLACKNESS,
                    NOTSRCERASE, NOTSRCCOPY, SRCERASE, DSTINVERT, SRCINVERT,
                    SRCAND, MERGEPAINT, SRCCOPY, SRCPAINT, WHITENESS, or a
                    raster-operation code in hexadecimal, such as 0x00AA0029
                    (which leaves the scene as it is). Bits 16 to 23 of a code
                    are its truth table over source 0xCC and destination 0xAA;
                    codes that also depend on a brush are refused.
  --patch X,Y,W,H   write only the W x H pixels at (X, Y) of the scene, which
                    must lie inside it
  --scale N         enlarge the written picture N times (a whole number from 1),
                    each pixel becoming an N x N square, without smoothing
  --help            show this text

Prints one line per stamp: the image number (1 to 3) and the stamp's left and
top edges in pixels, e.g. "1 117 42". On bad arguments or input it prints the
reason on standard error, writes nothing and exits with status 1.
)";

struct UsageError {
    std::string message;
};

struct NamedOperation {
    std::string_view name;
    std::uint32_t code;
};

constexpr std::array NamedOperations { NamedOperation { "BLACKNESS", BLACKNESS },
    NamedOperation { "NOTSRCERASE", NOTSRCERASE }, NamedOperation { "NOTSRCCOPY", NOTSRCCOPY },
    NamedOperation { "SRCERASE", SRCERASE }, NamedOperation { "DSTINVERT", DSTINVERT },
    NamedOperation { "SRCINVERT", SRCINVERT }, NamedOperation { "SRCAND", SRCAND },
    NamedOperation { "MERGEPAINT", MERGEPAINT }, NamedOperation { "SRCCOPY", SRCCOPY },
    NamedOperation { "SRCPAINT", SRCPAINT }, NamedOperation { "WHITENESS", WHITENESS } };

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

std::uint32_t ParseOperation(std::string_view text)
{
    for (const NamedOperation& operation : NamedOperations)
        if (text == operation.name)
            return operation.code;
    if (!text.starts_with("0x") && !text.starts_with("0X"))
        throw UsageError { "--operations: \"" + std::string(text)
            + "\" is not a raster operation; give a name such as SRCAND or a code such as 0x008800C6" };
    std::uint32_t code = 0;
    std::string_view digits = text.substr(2);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
    if (error != std::errc() || end != digits.data() + digits.size() || code > 0x00FFFFFF)
        throw UsageError { "--operations: " + std::string(text)
            + " is not a raster-operation code, a hexadecimal number up to 0x00FFFFFF" };
    unsigned truthTable = code >> 16 & 0xFF;
    if (truthTable >> 4 != (truthTable & 0xF))
        throw UsageError { "--operations: " + std::string(text)
            + " needs a brush (its truth table depends on the pattern); only operations of source and "
              "destination alone are drawn" };
    return code;
}

const char* FormatFor(const std::string& output)
{
    std::string extension = std::filesystem::path(output).extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".png")
        return "PNG";
    if (extension == ".bmp")
        return "BMP";
    throw UsageError { "OUTPUT must end in .png or .bmp: \"" + output + "\"" };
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
            auto names = SplitAtCommas(argument, value(), 2, "two raster operations, FIRST,SECOND");
            options.operations = { ParseOperation(names[0]), ParseOperation(names[1]) };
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

// The part of the scene to write, checked against the scene before any stamp.
Rect WrittenPart(const Options& options, const Surface& scene)
{
    Rect part = options.patch.value_or(scene.rect());
    if (part.x < 0 || part.y < 0 || std::int64_t(part.x) + part.width > scene.width()
        || std::int64_t(part.y) + part.height > scene.height())
        throw UsageError { "--patch " + std::to_string(part.x) + "," + std::to_string(part.y) + ","
            + std::to_string(part.width) + "," + std::to_string(part.height) + " reaches outside the "
            + std::to_string(scene.width()) + " x " + std::to_string(scene.height()) + " scene" };
    std::int64_t width = std::int64_t(part.width) * options.scale;
    std::int64_t height = std::int64_t(part.height) * options.scale;
    // A bound on the memory an enlargement takes, far beyond any use of it.
    constexpr std::int64_t MaxScaledSide = 65535;
    constexpr std::int64_t MaxScaledPixels = std::int64_t(1) << 28;
    if (width > MaxScaledSide || height > MaxScaledSide || width * height > MaxScaledPixels)
        throw UsageError { "--scale " + std::to_string(options.scale) + " would make the picture "
            + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than "
            + std::to_string(MaxScaledSide) + " on a side or " + std::to_string(MaxScaledPixels)
            + " in all" };
    return part;
}

// Writes image to OUTPUT, or throws Error naming the file and the reason.
void Write(const QImage& image, const Options& options)
{
    const std::string cannotWrite = "Cannot write \"" + options.output + "\": ";
    const Error noMemory(cannotWrite + "there is not enough memory to write it.");
    // Qt gives a null picture when memory cannot hold a copy or an enlargement.
    if (image.isNull())
        throw noMemory;
    try {
        // Encoded in memory first, a picture fails to encode only for want of memory.
        QByteArray encoded;
        QBuffer buffer(&encoded);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, options.format))
            throw noMemory;
        QSaveFile file(QString::fromStdString(options.output));
        if (!file.open(QIODevice::WriteOnly))
            throw Error(cannotWrite + file.errorString().toStdString() + ".");
        // Qt keeps no reason for a short write; the system call that failed left it in errno.
        if (file.write(encoded) != encoded.size())
            throw Error(cannotWrite + std::strerror(errno) + ".");
        if (!file.commit())
            throw Error(cannotWrite + file.errorString().toStdString() + ".");
    } catch (const std::bad_alloc&) {
        throw noMemory;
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

    animation.LoadBackground();
    Rect part = WrittenPart(options, scene.picBack.surface());
    for (long long stamp = 0; stamp < options.stamps; ++stamp) {
        animation.StampNext();
        std::printf(
            "%d %d %d\n", int(animation.spriteNo()), int(animation.stampX()), int(animation.stampY()));
    }
    if (options.clear)
        animation.ClearPicture();

    const Surface& picture = scene.picBack.surface();
    QImage image = QImage(reinterpret_cast<const uchar*>(picture.scanline(0)), picture.width(),
        picture.height(), qsizetype(picture.bytesPerLine()), QImage::Format_RGB32)
                       .copy(part.x, part.y, part.width, part.height);
    if (options.scale > 1)
        image = image.scaled(image.size() * options.scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Write(image, options);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help") {
            std::cout << Usage;
            return 0;
        }
    try {
        Render(ParseOptions(argc, argv));
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "tamberlow-render: " << error.message << "\n\n" << Usage;
    } catch (const std::exception& error) {
        std::cerr << "tamberlow-render: " << error.what() << '\n';
    }
    return 1;
}
