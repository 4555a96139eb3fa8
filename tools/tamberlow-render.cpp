// SPDX-License-Identifier: MIT
// Runs the stamping animation without a window and writes the scene as a picture.

#include "engine/Error.h"
#include "engine/MemoryScene.h"

#include <QImage>
#include <QSaveFile>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace tamberlow;

namespace {

constexpr std::string_view Usage
    = R"(Usage: tamberlow-render BACKGROUND OUTPUT [--stamps N] [--clear] [--clock SECONDS]

Loads the picture BACKGROUND (JPEG or BMP) as Tamberlow does, stamps N sprites
(default 1; 0 allowed) at random places as the running animation does, then
restores the background if --clear is given, and writes the scene to OUTPUT as
PNG or BMP, chosen by OUTPUT's extension (.png or .bmp).

  --stamps N        the number of stamps
  --clear           restore the untouched background after stamping
  --clock SECONDS   the time of day, in seconds since midnight, that the first
                    stamp sees; each later stamp sees 0.01 s more, so a run can
                    be repeated exactly. Without it, the real clock is read.
  --help            show this text

Prints one line per stamp: the image number (1 to 3) and the stamp's left and
top edges in pixels, e.g. "1 117 42". On bad arguments or input it prints the
reason on standard error, writes nothing and exits with status 1.
)";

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
};

template<typename Number> Number ParseNumber(std::string_view option, std::string_view text)
{
    Number value {};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw UsageError { std::string(option) + " takes a number, not \"" + std::string(text) + "\"" };
    return value;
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

void Render(const Options& options)
{
    MemoryScene scene;
    LocalClock localClock;
    std::optional<TickClock> tickClock;
    if (options.clock)
        tickClock.emplace(*options.clock);
    Clock& clock = tickClock ? static_cast<Clock&>(*tickClock) : localClock;
    SplitMixRandom random;
    StampingAnimation animation(scene.surfaces(), clock, random, options.background);

    animation.LoadBackground();
    for (long long stamp = 0; stamp < options.stamps; ++stamp) {
        animation.StampNext();
        std::printf(
            "%d %d %d\n", int(animation.spriteNo()), int(animation.stampX()), int(animation.stampY()));
    }
    if (options.clear)
        animation.ClearPicture();

    const Surface& picture = scene.picBack.surface();
    QImage image(reinterpret_cast<const uchar*>(picture.scanline(0)), picture.width(), picture.height(),
        qsizetype(picture.bytesPerLine()), QImage::Format_RGB32);
    QSaveFile file(QString::fromStdString(options.output));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, options.format) || !file.commit())
        throw Error("Cannot write \"" + options.output + "\": " + file.errorString().toStdString() + ".");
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
