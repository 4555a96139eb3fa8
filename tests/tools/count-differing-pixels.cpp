// SPDX-License-Identifier: MIT
// Counts the pixels that differ between two pictures, decoded, so that tests do
// not depend on any one image tool's encoder or on the text it prints.

#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* Usage = R"(Usage: count-differing-pixels FIRST SECOND

Decodes the pictures FIRST and SECOND (PNG, PPM, BMP, JPEG or GIF) and prints
the number of pixels whose colour differs between them. A name may end in a
region, FILE[WxH+X+Y], to compare only the W x H pixels at (X, Y) of that file.
The frames of animations are compared in turn and their counts added up; the
two must have as many frames, shown for as long each.

Exits with status 1, giving the reason on standard error, when a picture cannot
be read, a region is empty or does not lie inside its picture, or the sizes
differ.
)";

struct Frame {
    QImage image;
    int delay = 0;
};

struct Picture {
    std::string name;
    std::vector<Frame> frames;
};

std::string Describe(QSize size)
{
    return std::to_string(size.width()) + " x " + std::to_string(size.height()) + " pixels";
}

Picture Read(const QString& argument)
{
    static const QRegularExpression RegionSuffix(R"(^(.*)\[(\d+)x(\d+)\+(\d+)\+(\d+)\]$)");
    QString file = argument;
    std::optional<QRect> region;
    if (QRegularExpressionMatch match = RegionSuffix.match(argument); match.hasMatch()) {
        file = match.captured(1);
        region = QRect(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(2).toInt(),
            match.captured(3).toInt());
    }

    Picture picture { argument.toStdString(), {} };
    QImageReader reader(file);
    do {
        QImage image = reader.read();
        if (image.isNull()) {
            if (!picture.frames.empty())
                break;
            throw std::runtime_error(
                "cannot read " + file.toStdString() + ": " + reader.errorString().toStdString());
        }
        if (region) {
            if (region->isEmpty())
                throw std::runtime_error("the region of " + picture.name + " is empty");
            if (!image.rect().contains(*region))
                throw std::runtime_error(
                    "the region of " + picture.name + " does not lie inside its " + Describe(image.size()));
            image = image.copy(*region);
        }
        picture.frames.push_back({ image.convertToFormat(QImage::Format_ARGB32), reader.nextImageDelay() });
    } while (reader.supportsAnimation());
    return picture;
}

long long CountDiffering(const Picture& first, const Picture& second)
{
    if (first.frames.size() != second.frames.size())
        throw std::runtime_error(first.name + " has " + std::to_string(first.frames.size()) + " frames, "
            + second.name + " " + std::to_string(second.frames.size()));
    long long differing = 0;
    for (std::size_t index = 0; index < first.frames.size(); ++index) {
        const Frame& a = first.frames[index];
        const Frame& b = second.frames[index];
        std::string frame = first.frames.size() > 1 ? "frame " + std::to_string(index + 1) + " of " : "";
        if (a.image.size() != b.image.size())
            throw std::runtime_error(frame + first.name + " is " + Describe(a.image.size()) + ", of "
                + second.name + " " + Describe(b.image.size()));
        if (first.frames.size() > 1 && a.delay != b.delay)
            throw std::runtime_error(frame + first.name + " is shown for " + std::to_string(a.delay)
                + " ms, of " + second.name + " for " + std::to_string(b.delay) + " ms");
        for (int y = 0; y < a.image.height(); ++y) {
            auto rowA = reinterpret_cast<const QRgb*>(a.image.constScanLine(y));
            auto rowB = reinterpret_cast<const QRgb*>(b.image.constScanLine(y));
            for (int x = 0; x < a.image.width(); ++x)
                differing += rowA[x] != rowB[x];
        }
    }
    return differing;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(Usage, stderr);
        return 1;
    }
    try {
        std::printf("%lld\n",
            CountDiffering(Read(QString::fromLocal8Bit(argv[1])), Read(QString::fromLocal8Bit(argv[2]))));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "count-differing-pixels: %s\n", error.what());
        return 1;
    }
}
