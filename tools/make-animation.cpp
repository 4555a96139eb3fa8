// SPDX-License-Identifier: MIT
// Assembles pictures of one size into a looping GIF animation. The colours are
// reduced to one palette by our own median cut, without dithering, so the same
// frames always give the same file, whatever the system's image libraries.

#include <QImage>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char* Usage = R"(Usage: make-animation OUTPUT [--delay CENTISECONDS] FRAME...

Writes the pictures FRAME... (PNG, PPM, BMP or JPEG, all of one size) to OUTPUT
as a GIF animation that loops for ever. Each --delay sets how long the frames
after it are shown, in hundredths of a second (10 until the first --delay).
The colours of all frames share one palette of 255 colours; each frame after
the first holds only the pixels that change.
)";

constexpr int PaletteSize = 256;
constexpr std::uint8_t Transparent = PaletteSize - 1;

struct Frame {
    QImage image;
    int delay = 0;
};

struct Colour {
    std::uint8_t channels[3] {};
    std::uint64_t count = 0;
};

using Palette = std::vector<Colour>;

int ParseDelay(std::string_view text)
{
    int delay = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), delay);
    if (error != std::errc() || end != text.data() + text.size() || delay < 0 || delay > 65535)
        throw std::runtime_error(
            "--delay takes hundredths of a second from 0 to 65535, not \"" + std::string(text) + "\"");
    return delay;
}

// Median cut: the box of colours whose pixel count times its widest channel's
// range is largest is split at its pixel-weighted median along that channel,
// until the palette is full or each box holds one colour; each box's colour is
// the mean of its pixels.
Palette MedianCut(std::vector<Colour> colours, std::size_t size)
{
    struct Box {
        std::size_t begin;
        std::size_t end;
    };
    struct Spread {
        int channel = 0;
        int range = -1;
    };
    auto widest = [&](Box box) {
        Spread widest;
        for (int channel = 0; channel < 3; ++channel) {
            auto [low, high] = std::minmax_element(colours.begin() + box.begin, colours.begin() + box.end,
                [&](const Colour& a, const Colour& b) { return a.channels[channel] < b.channels[channel]; });
            if (int range = high->channels[channel] - low->channels[channel]; range > widest.range)
                widest = { channel, range };
        }
        return widest;
    };
    auto pixels = [&](Box box) {
        std::uint64_t total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i)
            total += colours[i].count;
        return total;
    };

    std::vector<Box> boxes { { 0, colours.size() } };
    while (boxes.size() < size) {
        std::size_t chosen = boxes.size();
        std::uint64_t bestScore = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            std::uint64_t score = pixels(boxes[i]) * std::uint64_t(widest(boxes[i]).range);
            if (score > bestScore) {
                bestScore = score;
                chosen = i;
            }
        }
        if (chosen == boxes.size())
            break;
        Box box = boxes[chosen];
        int channel = widest(box).channel;
        auto order = [channel](const Colour& colour) {
            return std::tuple(
                colour.channels[channel], colour.channels[0], colour.channels[1], colour.channels[2]);
        };
        std::sort(colours.begin() + box.begin, colours.begin() + box.end,
            [&](const Colour& a, const Colour& b) { return order(a) < order(b); });
        std::uint64_t half = pixels(box) / 2;
        std::uint64_t below = 0;
        std::size_t split = box.begin;
        while (split + 1 < box.end - 1 && below + colours[split].count < half)
            below += colours[split++].count;
        boxes[chosen] = { box.begin, split + 1 };
        boxes.push_back({ split + 1, box.end });
    }

    Palette palette;
    for (Box box : boxes) {
        std::uint64_t sums[3] {};
        std::uint64_t total = pixels(box);
        for (std::size_t i = box.begin; i < box.end; ++i)
            for (int channel = 0; channel < 3; ++channel)
                sums[channel] += std::uint64_t(colours[i].channels[channel]) * colours[i].count;
        Colour mean;
        for (int channel = 0; channel < 3; ++channel)
            mean.channels[channel] = std::uint8_t((sums[channel] + total / 2) / total);
        palette.push_back(mean);
    }
    return palette;
}

std::uint8_t Nearest(const Palette& palette, QRgb pixel)
{
    int best = 0;
    int bestDistance = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        int red = qRed(pixel) - palette[i].channels[0];
        int green = qGreen(pixel) - palette[i].channels[1];
        int blue = qBlue(pixel) - palette[i].channels[2];
        if (int distance = red * red + green * green + blue * blue; distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return std::uint8_t(best);
}

// Packs variable-width codes from the lowest bit up, as GIF's LZW data is.
class CodeWriter {
public:
    void Write(unsigned code, int width)
    {
        buffer_ |= std::uint32_t(code) << bits_;
        bits_ += width;
        for (; bits_ >= 8; bits_ -= 8, buffer_ >>= 8)
            bytes_.push_back(std::uint8_t(buffer_));
    }
    std::vector<std::uint8_t> Finish()
    {
        if (bits_ > 0)
            bytes_.push_back(std::uint8_t(buffer_));
        return std::move(bytes_);
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t buffer_ = 0;
    int bits_ = 0;
};

std::vector<std::uint8_t> CompressLzw(const std::vector<std::uint8_t>& indices)
{
    constexpr unsigned ClearCode = PaletteSize;
    constexpr unsigned EndCode = PaletteSize + 1;
    constexpr unsigned CodeLimit = 4096;
    CodeWriter writer;
    std::unordered_map<std::uint32_t, unsigned> strings;
    unsigned nextCode = EndCode + 1;
    int width = 9;
    writer.Write(ClearCode, width);
    unsigned prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        std::uint32_t key = prefix << 8 | indices[i];
        if (auto found = strings.find(key); found != strings.end()) {
            prefix = found->second;
            continue;
        }
        writer.Write(prefix, width);
        if (nextCode < CodeLimit) {
            strings.emplace(key, nextCode++);
            if (nextCode > (1u << width) && width < 12)
                ++width;
        } else {
            writer.Write(ClearCode, width);
            strings.clear();
            nextCode = EndCode + 1;
            width = 9;
        }
        prefix = indices[i];
    }
    writer.Write(prefix, width);
    writer.Write(EndCode, width);
    return writer.Finish();
}

// The bytes of a GIF file, built in memory: a few hundred KiB at most.
class GifBytes {
public:
    void Bytes(std::string_view bytes) { bytes_.append(bytes.data(), qsizetype(bytes.size())); }
    void Byte(unsigned value) { bytes_.append(char(value)); }
    void Word(unsigned value)
    {
        Byte(value & 0xFF);
        Byte(value >> 8);
    }
    void SubBlocks(const std::vector<std::uint8_t>& data)
    {
        for (std::size_t start = 0; start < data.size(); start += 255) {
            std::size_t length = std::min<std::size_t>(255, data.size() - start);
            Byte(unsigned(length));
            bytes_.append(reinterpret_cast<const char*>(data.data() + start), qsizetype(length));
        }
        Byte(0);
    }
    void Save(const std::string& name) const
    {
        QSaveFile file(QString::fromStdString(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes_) != bytes_.size() || !file.commit())
            throw std::runtime_error("cannot write " + name + ": " + file.errorString().toStdString());
    }

private:
    QByteArray bytes_;
};

void WriteAnimation(const std::string& output, const std::vector<Frame>& frames)
{
    const int width = frames[0].image.width();
    const int height = frames[0].image.height();

    std::map<QRgb, std::uint64_t> histogram;
    for (const Frame& frame : frames)
        for (int y = 0; y < height; ++y) {
            auto row = reinterpret_cast<const QRgb*>(frame.image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                ++histogram[row[x] | 0xFF000000u];
        }
    std::vector<Colour> colours;
    for (auto [pixel, count] : histogram)
        colours.push_back(
            { { std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel)) },
                count });
    Palette palette = MedianCut(std::move(colours), PaletteSize - 1);
    std::unordered_map<QRgb, std::uint8_t> indexOf;
    for (auto [pixel, count] : histogram)
        indexOf.emplace(pixel, Nearest(palette, pixel));

    GifBytes gif;
    gif.Bytes("GIF89a");
    gif.Word(unsigned(width));
    gif.Word(unsigned(height));
    gif.Byte(0xF7); // a global palette of 256 entries, 8 bits a channel
    gif.Byte(0);
    gif.Byte(0);
    for (int i = 0; i < PaletteSize; ++i)
        for (int channel = 0; channel < 3; ++channel)
            gif.Byte(std::size_t(i) < palette.size() ? palette[std::size_t(i)].channels[channel] : 0);
    gif.Bytes("\x21\xFF\x0BNETSCAPE2.0\x03\x01");
    gif.Word(0); // loop for ever
    gif.Byte(0);

    std::vector<std::uint8_t> shown(std::size_t(width) * std::size_t(height), Transparent);
    for (const Frame& frame : frames) {
        std::vector<std::uint8_t> indices(shown.size());
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y) {
            auto row = reinterpret_cast<const QRgb*>(frame.image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
                indices[at] = indexOf.at(row[x] | 0xFF000000u);
                if (indices[at] != shown[at]) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (right < 0)
            left = top = right = bottom = 0;

        // Pixels that stay as shown are transparent, and the frame is left in place
        // for the next one to draw over.
        std::vector<std::uint8_t> changed;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
                changed.push_back(indices[at] == shown[at] ? Transparent : indices[at]);
                shown[at] = indices[at];
            }

        gif.Bytes("\x21\xF9\x04");
        gif.Byte(1 << 2 | 1);
        gif.Word(unsigned(frame.delay));
        gif.Byte(Transparent);
        gif.Byte(0);
        gif.Byte(0x2C);
        gif.Word(unsigned(left));
        gif.Word(unsigned(top));
        gif.Word(unsigned(right - left + 1));
        gif.Word(unsigned(bottom - top + 1));
        gif.Byte(0);
        gif.Byte(8);
        gif.SubBlocks(CompressLzw(changed));
    }
    gif.Byte(0x3B);
    gif.Save(output);
}

std::vector<Frame> ReadFrames(int argc, char** argv)
{
    std::vector<Frame> frames;
    int delay = 10;
    for (int i = 2; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--delay") {
            if (++i >= argc)
                throw std::runtime_error("--delay needs a value");
            delay = ParseDelay(argv[i]);
            continue;
        }
        QImage image(QString::fromLocal8Bit(argv[i]));
        if (image.isNull())
            throw std::runtime_error("cannot read the picture " + std::string(argument));
        if (!frames.empty() && image.size() != frames[0].image.size())
            throw std::runtime_error(std::string(argument) + " is not the size of the first frame");
        frames.push_back({ image.convertToFormat(QImage::Format_RGB32), delay });
    }
    if (frames.empty())
        throw std::runtime_error("expected at least one FRAME");
    return frames;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::string_view(argv[1]) == "--help") {
        std::fputs(Usage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 1 : 0;
    }
    try {
        WriteAnimation(argv[1], ReadFrames(argc, argv));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-animation: %s\n", error.what());
        return 1;
    }
}
