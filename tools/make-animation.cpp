// SPDX-License-Identifier: MIT
// Assembles pictures of one size into a looping GIF animation, written by giflib.
// The colours are reduced to one palette by our own median cut, without
// dithering (giflib's own quantiser keeps only five bits of each channel), so the
// same frames always give the same file, whatever the system's image libraries.

#include <QImage>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <gif_lib.h>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr const char* Usage = R"(Usage: make-animation OUTPUT [--delay CENTISECONDS] FRAME...

Writes the pictures FRAME... (PNG, PPM, BMP or JPEG, all of one size) to OUTPUT
as a GIF animation that loops for ever. Each --delay sets how long the frames
after it are shown, in hundredths of a second (10 until the first --delay).
The colours of all frames share one palette of 255 colours; each frame after
the first holds only the pixels that change.
)";

// The last index is kept for the transparent pixel, so real colours take indices 0 to 254 and a
// palette made here may hold at most 255 entries.
constexpr int PaletteSize = 256;
constexpr std::uint8_t Transparent = PaletteSize - 1;

// WriteAnimation reads the scan lines as QRgb values, so the image must be in a 32-bit format;
// ReadFrames sees to that. The delay is in hundredths of a second.
struct Frame {
    QImage image;
    int delay = 0;
};

// Serves both as a histogram entry, where count is the number of pixels of that colour, and as a
// palette entry, where count stays 0.
struct Colour {
    std::uint8_t channels[3] {};
    std::uint64_t count = 0;
};

using Palette = std::vector<Colour>;

int ParseDelay(std::string_view text)
{
    int delay = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), delay);
    // Comparing end with the end of the text refuses trailing characters, so "10x" fails although
    // its digits parse. A minus sign does parse, hence the test for negative values. The upper
    // limit is what the 16-bit delay field of a GIF can hold.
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
    // A half-open range of colours. The boxes always divide the whole vector between them without
    // overlap, so sorting inside one leaves the others intact.
    struct Box {
        std::size_t begin;
        std::size_t end;
    };
    struct Spread {
        int channel = 0;
        // Starting below zero lets the first channel win even if its range is 0; on a tie the
        // earlier channel stays.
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
        // With a strict comparison against 0, a box holding a single colour (range 0) is never
        // chosen. As the colours are distinct, a box of two or more has a range above 0 in some
        // channel and can be split.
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
        // The other channels break ties, so that distinct colours have just one possible order and
        // the result does not hang on how std::sort treats equal elements.
        auto order = [channel](const Colour& colour) {
            return std::tuple(
                colour.channels[channel], colour.channels[0], colour.channels[1], colour.channels[2]);
        };
        std::sort(colours.begin() + box.begin, colours.begin() + box.end,
            [&](const Colour& a, const Colour& b) { return order(a) < order(b); });
        std::uint64_t half = pixels(box) / 2;
        std::uint64_t below = 0;
        std::size_t split = box.begin;
        // Stopping short of the last colour leaves at least one for the upper box. With counts 1,
        // 1 and 8, half is 5: the walk passes the first colour and stops at the second, giving
        // boxes of two colours and one, though only 2 pixels lie in the lower.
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
        // Adding half the divisor rounds to nearest: one pixel of 10 and two of 11 sum to 32, and
        // (32 + 1) / 3 gives 11 where plain division gives 10. The total must not be 0, so the
        // caller has to pass at least one colour, each with a count of at least 1.
        for (int channel = 0; channel < 3; ++channel)
            mean.channels[channel] = std::uint8_t((sums[channel] + total / 2) / total);
        palette.push_back(mean);
    }
    return palette;
}

// Compares squared distances in RGB; on a tie the lower index wins. The largest possible distance,
// 3 × 255 × 255 = 195075, is below the starting value, so the first entry is always taken as a
// candidate.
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

// A GIF encoded by giflib into memory, a few hundred KiB at most, and saved whole,
// so that a failure leaves no partial file behind.
class GifWriter {
public:
    GifWriter()
    {
        int error = 0;
        // The encoder keeps the address of bytes_ as its user data and Append writes through it,
        // so this object must stay where it is while the encoder is open.
        gif_ = EGifOpen(&bytes_, Append, &error);
        if (gif_ == nullptr)
            throw EncodingFailed(error);
    }
    // A copy would close the same encoder a second time, and its output would still go to the
    // first object's bytes_.
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;
    ~GifWriter()
    {
        // Reached with an open encoder only if Save was not called, as when an exception unwinds.
        // Closing may still call Append, which works because members are destroyed after this
        // body.
        if (gif_ != nullptr)
            EGifCloseFile(gif_, nullptr);
    }

    operator GifFileType*() const { return gif_; }

    // Reads the error from the open encoder, so it can be used only before Save.
    void Check(int result) const
    {
        if (result == GIF_ERROR)
            throw EncodingFailed(gif_->Error);
    }

    // Must be the last use of the writer: it leaves gif_ null, which also keeps the destructor
    // from closing the encoder again if anything below throws.
    void Save(const std::string& name)
    {
        int error = 0;
        // Closing writes the trailer and frees the encoder, whether or not it succeeds.
        int result = EGifCloseFile(std::exchange(gif_, nullptr), &error);
        if (result == GIF_ERROR)
            throw EncodingFailed(error);
        QSaveFile file(QString::fromStdString(name));
        // QSaveFile writes to a temporary file and puts it in place of the target only on commit,
        // so an existing file survives an earlier failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes_) != bytes_.size() || !file.commit())
            throw std::runtime_error("cannot write " + name + ": " + file.errorString().toStdString());
    }

private:
    static std::runtime_error EncodingFailed(int error)
    {
        const char* reason = GifErrorString(error);
        return std::runtime_error(
            std::string("cannot encode the GIF: ") + (reason ? reason : "unknown error"));
    }

    // Called by giflib for each piece of output; returning the full length tells it that
    // everything was written.
    static int Append(GifFileType* gif, const GifByteType* data, int length)
    {
        static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
        return length;
    }

    QByteArray bytes_;
    GifFileType* gif_ = nullptr;
};

// Goes over the frames twice: first to count the colours of all of them for the shared palette,
// then to encode each as its difference from what is already shown. Needs at least one frame, and
// all of one size, as ReadFrames ensures.
void WriteAnimation(const std::string& output, const std::vector<Frame>& frames)
{
    const int width = frames[0].image.width();
    const int height = frames[0].image.height();

    // An ordered map hands the colours to MedianCut in the same order on every run. The top byte
    // is forced to opaque here and again at the lookup below, so that the keys match.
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
    // Each distinct colour is matched to the palette once, rather than once for every pixel.
    std::unordered_map<QRgb, std::uint8_t> indexOf;
    for (auto [pixel, count] : histogram)
        indexOf.emplace(pixel, Nearest(palette, pixel));

    // A GIF colour table has a power of two entries, so unused ones are filled with black.
    std::vector<GifColorType> paletteColours(PaletteSize, GifColorType { 0, 0, 0 });
    for (std::size_t i = 0; i < palette.size(); ++i)
        paletteColours[i] = { palette[i].channels[0], palette[i].channels[1], palette[i].channels[2] };
    ColorMapObject globalPalette { PaletteSize, 8, false, paletteColours.data() };

    GifWriter gif;
    // Extension blocks belong to GIF89a, and the version has to be set before the screen
    // descriptor, which writes the file's header.
    EGifSetGifVersion(gif, true);
    gif.Check(EGifPutScreenDesc(gif, width, height, 8, 0, &globalPalette));
    // The sub-block's identifier, then a 16-bit repeat count, low byte first, in which 0 means
    // without end.
    static constexpr GifByteType LoopForEver[] = { 1, 0, 0 };
    gif.Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
    gif.Check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"));
    gif.Check(EGifPutExtensionBlock(gif, sizeof LoopForEver, LoopForEver));
    gif.Check(EGifPutExtensionTrailer(gif));

    // No pixel of a frame ever has the transparent index, so every pixel of the first frame counts
    // as changed and that frame is written whole.
    std::vector<std::uint8_t> shown(std::size_t(width) * std::size_t(height), Transparent);
    for (const Frame& frame : frames) {
        std::vector<std::uint8_t> indices(shown.size());
        // The bounds start inside out, so right stays at -1 if nothing changes.
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y) {
            auto row = reinterpret_cast<const QRgb*>(frame.image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
                indices[at] = indexOf.at(row[x] | 0xFF000000u);
                // Palette indices are compared, not the original colours: a change that falls on
                // the same palette entry is not drawn.
                if (indices[at] != shown[at]) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // An unchanged frame is still written, as one transparent pixel, so that its delay counts.
        if (right < 0)
            left = top = right = bottom = 0;

        // Pixels that stay as shown are transparent, and the frame is left in place
        // for the next one to draw over.
        std::vector<std::uint8_t> changed;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
                // If a row shows indices 4 4 7 9 and the new frame has 4 5 7 8, the rectangle
                // spans columns 1 to 3 and gets 5, 255, 8.
                changed.push_back(indices[at] == shown[at] ? Transparent : indices[at]);
                shown[at] = indices[at];
            }

        // The control block applies to the image that follows it, so it has to be written before
        // the image descriptor.
        const GraphicsControlBlock control { DISPOSE_DO_NOT, false, frame.delay, Transparent };
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        gif.Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension));
        gif.Check(EGifPutImageDesc(gif, left, top, right - left + 1, bottom - top + 1, false, nullptr));
        // The rectangle goes out in one call, its rows running on from each other without padding.
        gif.Check(EGifPutLine(gif, changed.data(), int(changed.size())));
    }
    gif.Save(output);
}

std::vector<Frame> ReadFrames(int argc, char** argv)
{
    std::vector<Frame> frames;
    // A delay holds until the next one: in "out.gif a.png --delay 50 b.png", a.png gets 10 and
    // b.png 50.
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
        // All frames are read and checked before any encoding starts, so a bad argument leaves the
        // output untouched.
        WriteAnimation(argv[1], ReadFrames(argc, argv));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-animation: %s\n", error.what());
        return 1;
    }
}
