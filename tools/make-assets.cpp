// SPDX-License-Identifier: MIT
// make-assets ASSETS_DIR: draws the four sprite bitmaps, the default background and
// the program's icon at each size a desktop shows it into ASSETS_DIR. The sprites
// and icons depend only on this file and the font file it loads. The background
// is painted by Qt's raster engine, whose gradients and blending round differently
// on other processors, so it also depends on the processor and the Qt version:
// the committed back.jpg, made on x86-64 with Qt 6.4, is the reference.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRawFont>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int SpriteSize = 32;
constexpr int DiscRadius = 13;
constexpr int LetterCapHeight = 18;
// The sizes at which desktops show a program's icon.
constexpr std::array IconSizes { 16, 22, 24, 32, 48, 64, 128, 256 };
constexpr const char* LetterFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf";

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(Colour, Colour) = default;
};

constexpr Colour WhiteColour { 255, 255, 255 };
constexpr Colour BlackColour { 0, 0, 0 };
constexpr Colour LetterColour { 204, 188, 255 };
constexpr Colour DiscAFill { 97, 7, 7 };
constexpr Colour DarkestRim { 2, 1, 3 };
constexpr Colour LightestRim { 251, 250, 251 };

// Pixels top-down, left to right.
using Sprite = std::array<Colour, SpriteSize * SpriteSize>;

enum class DiscPart { Outside, Rim, Inside };

struct Disc {
    std::array<DiscPart, SpriteSize * SpriteSize> parts {};
    std::array<double, SpriteSize * SpriteSize> coverage {};
};

int Blend(int from, int to, double amount)
{
    return int(std::lround(from + (to - from) * amount));
}

Colour Blend(Colour from, Colour to, double amount)
{
    return { Blend(from.red, to.red, amount), Blend(from.green, to.green, amount),
        Blend(from.blue, to.blue, amount) };
}

// The area of the unit pixel square at (column, row) that a circle about the centre
// of a square of squareSize pixels covers, by the midpoint rule over narrow vertical strips.
double PixelCoverage(int column, int row, double radius, int squareSize)
{
    constexpr int Strips = 1024;
    const double centre = squareSize / 2.0;
    const double top = row - centre;
    const double bottom = top + 1;
    double area = 0;
    for (int strip = 0; strip < Strips; ++strip) {
        const double x = column - centre + (strip + 0.5) / Strips;
        if (std::abs(x) >= radius)
            continue;
        const double halfHeight = std::sqrt(radius * radius - x * x);
        area += std::max(0.0, std::min(halfHeight, bottom) - std::max(-halfHeight, top));
    }
    return area / Strips;
}

// The circle of radius 13 about the centre of the square touches columns and rows
// 3 to 28, and 576 pixels of that square: the 500 it covers by at least nine tenths
// are the inside, the other 76 the rim.
Disc MakeDisc()
{
    constexpr int Margin = 3;
    constexpr double InsideCoverage = 0.9;
    Disc disc;
    for (int row = Margin; row < SpriteSize - Margin; ++row) {
        for (int column = Margin; column < SpriteSize - Margin; ++column) {
            const int index = row * SpriteSize + column;
            const int nearestX = std::clamp(SpriteSize / 2, column, column + 1) - SpriteSize / 2;
            const int nearestY = std::clamp(SpriteSize / 2, row, row + 1) - SpriteSize / 2;
            if (nearestX * nearestX + nearestY * nearestY > DiscRadius * DiscRadius)
                continue;
            disc.coverage[index] = PixelCoverage(column, row, DiscRadius, SpriteSize);
            disc.parts[index] = disc.coverage[index] >= InsideCoverage ? DiscPart::Inside : DiscPart::Rim;
        }
    }

    int inside = 0;
    int rim = 0;
    int first = SpriteSize;
    int last = -1;
    for (int index = 0; index < SpriteSize * SpriteSize; ++index) {
        if (disc.parts[index] == DiscPart::Outside)
            continue;
        (disc.parts[index] == DiscPart::Inside ? inside : rim)++;
        first = std::min({ first, index % SpriteSize, index / SpriteSize });
        last = std::max({ last, index % SpriteSize, index / SpriteSize });
    }
    if (inside != 500 || rim != 76 || first != 3 || last != 28)
        throw std::runtime_error("The disc does not have 500 inside and 76 rim pixels from 3 to 28.");
    return disc;
}

// The mask's rim greys run from the darkest at the most covered rim pixel to the
// lightest at the least covered one; every other pixel is black inside, white outside.
Sprite MakeMask(const Disc& disc)
{
    double most = 0;
    double least = 1;
    for (int index = 0; index < SpriteSize * SpriteSize; ++index) {
        if (disc.parts[index] == DiscPart::Rim) {
            most = std::max(most, disc.coverage[index]);
            least = std::min(least, disc.coverage[index]);
        }
    }
    Sprite mask;
    for (int index = 0; index < SpriteSize * SpriteSize; ++index) {
        switch (disc.parts[index]) {
        case DiscPart::Outside:
            mask[index] = WhiteColour;
            break;
        case DiscPart::Inside:
            mask[index] = BlackColour;
            break;
        case DiscPart::Rim:
            mask[index] = Blend(DarkestRim, LightestRim, (most - disc.coverage[index]) / (most - least));
            break;
        }
    }
    return mask;
}

// Pixels top-down, left to right, of a square.
using Coverage = std::vector<double>;

Coverage Rasterise(const QPainterPath& outline, int squareSize)
{
    QImage image(squareSize, squareSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline, Qt::white);
    painter.end();

    Coverage coverage(std::size_t(squareSize * squareSize));
    for (int row = 0; row < squareSize; ++row)
        for (int column = 0; column < squareSize; ++column)
            coverage[std::size_t(row * squareSize + column)] = qAlpha(image.pixel(column, row)) / 255.0;
    return coverage;
}

// How much of the letter is grey edge rather than solid or clear.
double Blur(const Coverage& coverage)
{
    double blur = 0;
    for (double value : coverage)
        blur += std::min(value, 1 - value);
    return blur;
}

// The letter's coverage of each pixel of a square of squareSize pixels. Every letter
// stands on the same baseline with its capitals' height centred on the square, so
// that cap top and baseline fall on pixel edges (capHeight has the parity of
// squareSize); across, it is centred to within a fraction of a pixel, choosing the
// position that leaves the fewest grey edge pixels.
Coverage DrawLetter(const QRawFont& font, QChar letter, int squareSize, int capHeight)
{
    const double scale = capHeight / font.capHeight();
    const QList<quint32> glyphs = font.glyphIndexesForString(QString(letter));
    QPainterPath outline = QTransform::fromScale(scale, scale).map(font.pathForGlyph(glyphs.first()));
    const double centreX = squareSize / 2.0 - outline.boundingRect().center().x();
    outline.translate(0, (squareSize + capHeight) / 2);

    constexpr int Steps = 16;
    Coverage best {};
    double bestBlur = 0;
    for (int step = 0; step <= Steps; ++step) {
        const double shift = (step % 2 ? 1 : -1) * ((step + 1) / 2) / double(Steps * 2);
        const Coverage coverage = Rasterise(outline.translated(centreX + shift, 0), squareSize);
        const double blur = Blur(coverage);
        if (step == 0 || blur < bestBlur - 1e-9) {
            best = coverage;
            bestBlur = blur;
        }
    }
    return best;
}

// The rim blends the fill towards white as far as the mask is light there, so that
// a stamp through the mask shows the fill where the mask is dark.
Sprite MakeLetteredSprite(
    const Disc& disc, const Sprite& mask, Colour fill, const QRawFont& font, QChar letter)
{
    const Coverage letterCoverage = DrawLetter(font, letter, SpriteSize, LetterCapHeight);
    Sprite sprite;
    for (int index = 0; index < SpriteSize * SpriteSize; ++index) {
        switch (disc.parts[index]) {
        case DiscPart::Outside:
        case DiscPart::Rim:
            if (letterCoverage[std::size_t(index)] > 0)
                throw std::runtime_error("The letter reaches beyond the inside of the disc.");
            break;
        case DiscPart::Inside:
            break;
        }
        switch (disc.parts[index]) {
        case DiscPart::Outside:
            sprite[index] = WhiteColour;
            break;
        case DiscPart::Inside:
            sprite[index] = Blend(fill, LetterColour, letterCoverage[std::size_t(index)]);
            break;
        case DiscPart::Rim:
            sprite[index] = { Blend(fill.red, 255, mask[index].red / 255.0),
                Blend(fill.green, 255, mask[index].green / 255.0),
                Blend(fill.blue, 255, mask[index].blue / 255.0) };
            break;
        }
    }
    return sprite;
}

// The program's icon at size × size pixels: the disc and letter of sprite A drawn
// afresh at that size in the sprite's proportions, so that rim and letter stay
// sharp, opaque as far as the disc covers each pixel.
QImage DrawIcon(const QRawFont& font, int size)
{
    const double scale = size / double(SpriteSize);
    // The largest even cap height within the sprite's proportion keeps the letter
    // inside the disc, and its top and baseline on pixel edges at the even sizes.
    const int capHeight = 2 * int(LetterCapHeight / 2 * scale);
    const Coverage letterCoverage = DrawLetter(font, 'A', size, capHeight);
    QImage icon(size, size, QImage::Format_ARGB32);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const double opacity = PixelCoverage(column, row, DiscRadius * scale, size);
            const Colour colour
                = Blend(DiscAFill, LetterColour, letterCoverage[std::size_t(row * size + column)]);
            icon.setPixel(
                column, row, qRgba(colour.red, colour.green, colour.blue, int(std::lround(opacity * 255))));
        }
    }
    return icon;
}

void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size)
{
    for (int byte = 0; byte < size; ++byte)
        bytes.push_back(std::uint8_t(value >> (8 * byte)));
}

// A 24-bit bottom-up bitmap with a 40-byte information header, and two bytes of
// padding after the pixels that the file size counts, as common writers leave.
void WriteBmp(const std::string& path, const Sprite& sprite)
{
    constexpr std::uint32_t HeadersSize = 14 + 40;
    constexpr std::uint32_t PixelsSize = SpriteSize * SpriteSize * 3;
    constexpr std::uint32_t FileSize = HeadersSize + PixelsSize + 2;
    constexpr std::uint32_t PixelsPerMetre = 3780;

    std::vector<std::uint8_t> bytes { 'B', 'M' };
    PutLittleEndian(bytes, FileSize, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, HeadersSize, 4);
    PutLittleEndian(bytes, 40, 4);
    PutLittleEndian(bytes, SpriteSize, 4);
    PutLittleEndian(bytes, SpriteSize, 4);
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, 24, 2);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, PixelsSize, 4);
    PutLittleEndian(bytes, PixelsPerMetre, 4);
    PutLittleEndian(bytes, PixelsPerMetre, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, 0, 4);
    for (int row = SpriteSize - 1; row >= 0; --row) {
        for (int column = 0; column < SpriteSize; ++column) {
            const Colour colour = sprite[row * SpriteSize + column];
            bytes.push_back(std::uint8_t(colour.blue));
            bytes.push_back(std::uint8_t(colour.green));
            bytes.push_back(std::uint8_t(colour.red));
        }
    }
    bytes.resize(FileSize, 0);

    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file)
        throw std::runtime_error("Cannot write " + path + ".");
}

// A fixed random sequence, so that the scene comes out the same on every run.
class Dice {
public:
    double uniform(double low, double high)
    {
        return low
            + (high - low) * double(engine_() - std::mt19937::min()) / (double(std::mt19937::max()) + 1);
    }

private:
    std::mt19937 engine_ { 20240611 };
};

constexpr int BackWidth = 480;
constexpr int BackHeight = 360;
constexpr double Horizon = 212;

void DrawSky(QPainter& painter)
{
    QLinearGradient sky(0, 0, 0, Horizon);
    sky.setColorAt(0, QColor(38, 92, 168));
    sky.setColorAt(0.55, QColor(112, 168, 218));
    sky.setColorAt(0.85, QColor(236, 206, 170));
    sky.setColorAt(1, QColor(250, 186, 128));
    painter.fillRect(QRectF(0, 0, BackWidth, Horizon + 2), sky);

    const QPointF sun(352, 120);
    QRadialGradient glow(sun, 120);
    glow.setColorAt(0, QColor(255, 244, 200, 200));
    glow.setColorAt(0.25, QColor(255, 226, 160, 90));
    glow.setColorAt(1, QColor(255, 210, 150, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(sun, 120, 120);
    QRadialGradient disc(sun, 19);
    disc.setColorAt(0, QColor(255, 253, 236));
    disc.setColorAt(0.8, QColor(255, 240, 190));
    disc.setColorAt(1, QColor(255, 226, 160));
    painter.setBrush(disc);
    painter.drawEllipse(sun, 19, 19);
}

void DrawCloud(QPainter& painter, Dice& dice, QPointF centre, double width)
{
    const int puffs = 7;
    for (int puff = 0; puff < puffs; ++puff) {
        const double along = (puff + 0.5) / puffs - 0.5;
        const double radius = width * (0.16 + 0.1 * (1 - std::abs(along) * 2)) * dice.uniform(0.8, 1.15);
        const QPointF at(centre.x() + along * width, centre.y() - radius * 0.35 + dice.uniform(-2, 2));
        QRadialGradient puffShade(at + QPointF(0, -radius * 0.4), radius * 1.2);
        puffShade.setColorAt(0, QColor(255, 255, 255, 235));
        puffShade.setColorAt(0.7, QColor(240, 236, 240, 200));
        puffShade.setColorAt(1, QColor(214, 212, 226, 0));
        painter.setBrush(puffShade);
        painter.drawEllipse(at, radius * 1.2, radius * 0.9);
    }
}

void DrawClouds(QPainter& painter, Dice& dice)
{
    painter.setPen(Qt::NoPen);
    DrawCloud(painter, dice, QPointF(96, 62), 130);
    DrawCloud(painter, dice, QPointF(250, 36), 90);
    DrawCloud(painter, dice, QPointF(430, 70), 80);
    DrawCloud(painter, dice, QPointF(190, 120), 70);
}

// A ridge line across the picture from summed sines plus jitter, closed to the bottom.
QPainterPath Ridge(Dice& dice, double base, double height, double roughness, double bottom)
{
    const double phase1 = dice.uniform(0, 6.28);
    const double phase2 = dice.uniform(0, 6.28);
    const double phase3 = dice.uniform(0, 6.28);
    QPainterPath path(QPointF(0, bottom));
    for (int x = 0; x <= BackWidth; x += 4) {
        const double t = x / double(BackWidth);
        const double y = base
            - height
                * (0.55 + 0.3 * std::sin(t * 7.1 + phase1) + 0.15 * std::sin(t * 17.3 + phase2)
                    + 0.08 * std::sin(t * 41.0 + phase3))
            + dice.uniform(-roughness, roughness);
        path.lineTo(x, y);
    }
    path.lineTo(BackWidth, bottom);
    path.closeSubpath();
    return path;
}

void DrawMountains(QPainter& painter, Dice& dice)
{
    const QPainterPath far = Ridge(dice, Horizon, 78, 1.5, Horizon + 1);
    QLinearGradient farShade(0, Horizon - 120, 0, Horizon);
    farShade.setColorAt(0, QColor(128, 132, 178));
    farShade.setColorAt(1, QColor(176, 168, 196));
    painter.setPen(Qt::NoPen);
    painter.fillPath(far, farShade);

    // Snow where the far range rises above the snow line.
    painter.save();
    painter.setClipPath(far);
    QLinearGradient snow(0, Horizon - 130, 0, Horizon - 70);
    snow.setColorAt(0, QColor(250, 250, 255, 240));
    snow.setColorAt(0.7, QColor(236, 238, 250, 180));
    snow.setColorAt(1, QColor(236, 238, 250, 0));
    painter.fillRect(QRectF(0, 0, BackWidth, Horizon - 70), snow);
    painter.restore();

    const QPainterPath near = Ridge(dice, Horizon + 2, 46, 1.0, Horizon + 2);
    QLinearGradient nearShade(0, Horizon - 80, 0, Horizon);
    nearShade.setColorAt(0, QColor(84, 104, 132));
    nearShade.setColorAt(1, QColor(112, 136, 150));
    painter.fillPath(near, nearShade);
}

void DrawLake(QPainter& painter, Dice& dice)
{
    const QRectF lake(0, Horizon, BackWidth, 70);
    QLinearGradient water(0, lake.top(), 0, lake.bottom());
    water.setColorAt(0, QColor(236, 190, 150));
    water.setColorAt(0.3, QColor(122, 164, 204));
    water.setColorAt(1, QColor(46, 96, 150));
    painter.fillRect(lake, water);

    // The sun's reflection and some ripples of light across the water.
    painter.setPen(Qt::NoPen);
    for (int ripple = 0; ripple < 26; ++ripple) {
        const double y = lake.top() + 3 + ripple * 2.5;
        const double halfWidth = 16 + ripple * 0.9 + dice.uniform(-4, 4);
        const double x = 352 + dice.uniform(-6, 6);
        painter.setBrush(QColor(255, 236, 190, int(200 - ripple * 6)));
        painter.drawRect(QRectF(x - halfWidth, y, halfWidth * 2, 1.1));
    }
    for (int ripple = 0; ripple < 60; ++ripple) {
        const double x = dice.uniform(0, BackWidth);
        const double y = dice.uniform(lake.top() + 8, lake.bottom() - 4);
        painter.setBrush(QColor(255, 255, 255, int(dice.uniform(40, 90))));
        painter.drawRect(QRectF(x, y, dice.uniform(8, 26), 0.9));
    }
}

void DrawMeadow(QPainter& painter, Dice& dice)
{
    const double shore = Horizon + 52;
    QPainterPath farBank(QPointF(0, BackHeight));
    farBank.lineTo(0, shore + 4);
    for (int x = 0; x <= BackWidth; x += 8)
        farBank.lineTo(x, shore + 14 * std::sin(x / 70.0) + dice.uniform(-1, 1));
    farBank.lineTo(BackWidth, BackHeight);
    farBank.closeSubpath();
    QLinearGradient farGrass(0, shore - 14, 0, BackHeight);
    farGrass.setColorAt(0, QColor(116, 168, 64));
    farGrass.setColorAt(1, QColor(58, 120, 40));
    painter.fillPath(farBank, farGrass);

    QPainterPath nearBank(QPointF(0, BackHeight));
    nearBank.lineTo(0, shore + 40);
    nearBank.cubicTo(120, shore + 20, 230, shore + 50, BackWidth, shore + 30);
    nearBank.lineTo(BackWidth, BackHeight);
    nearBank.closeSubpath();
    QLinearGradient nearGrass(0, shore + 20, 0, BackHeight);
    nearGrass.setColorAt(0, QColor(92, 150, 48));
    nearGrass.setColorAt(1, QColor(40, 92, 30));
    painter.fillPath(nearBank, nearGrass);

    // Flowers scattered over the near meadow, smaller with distance.
    const std::array<QColor, 4> petals { QColor(250, 240, 120), QColor(255, 255, 255), QColor(236, 110, 140),
        QColor(170, 130, 230) };
    painter.setPen(Qt::NoPen);
    for (int flower = 0; flower < 220; ++flower) {
        const double x = dice.uniform(0, BackWidth);
        const double y = dice.uniform(shore + 48, BackHeight);
        const double size = 0.6 + (y - shore) / 60;
        painter.setBrush(petals[std::size_t(dice.uniform(0, 4))]);
        painter.drawEllipse(QPointF(x, y), size, size * 0.8);
    }
}

void DrawPine(QPainter& painter, QPointF foot, double height)
{
    const double width = height * 0.42;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(86, 58, 36));
    painter.drawRect(
        QRectF(foot.x() - height * 0.03, foot.y() - height * 0.16, height * 0.06, height * 0.16));
    for (int tier = 0; tier < 4; ++tier) {
        const double bottom = foot.y() - height * (0.12 + tier * 0.2);
        const double top = bottom - height * 0.38;
        const double half = width * (1 - tier * 0.2) / 2;
        QPainterPath tierPath(QPointF(foot.x() - half, bottom));
        tierPath.quadTo(foot.x() - half * 0.3, bottom - height * 0.05, foot.x(), top);
        tierPath.quadTo(foot.x() + half * 0.3, bottom - height * 0.05, foot.x() + half, bottom);
        tierPath.closeSubpath();
        QLinearGradient needles(foot.x() - half, 0, foot.x() + half, 0);
        needles.setColorAt(0, QColor(24, 74, 44));
        needles.setColorAt(1, QColor(52, 112, 60));
        painter.fillPath(tierPath, needles);
    }
}

void DrawRoundTree(QPainter& painter, Dice& dice, QPointF foot, double height)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(96, 66, 40));
    painter.drawRect(
        QRectF(foot.x() - height * 0.04, foot.y() - height * 0.45, height * 0.08, height * 0.45));
    const double radius = height * 0.3;
    const QPointF crown(foot.x(), foot.y() - height * 0.65);
    for (int clump = 0; clump < 6; ++clump) {
        const QPointF at
            = crown + QPointF(dice.uniform(-0.5, 0.5) * radius, dice.uniform(-0.4, 0.4) * radius);
        QRadialGradient leaves(at + QPointF(-radius * 0.3, -radius * 0.3), radius * 0.9);
        leaves.setColorAt(0, QColor(132, 184, 72));
        leaves.setColorAt(1, QColor(50, 110, 42));
        painter.setBrush(leaves);
        painter.drawEllipse(at, radius * 0.7, radius * 0.65);
    }
}

void DrawTrees(QPainter& painter, Dice& dice)
{
    for (int tree = 0; tree < 14; ++tree) {
        const double x = 6 + tree * 14 + dice.uniform(-4, 4);
        DrawPine(painter, QPointF(x, Horizon + 58 + 14 * std::sin(x / 70.0)), dice.uniform(22, 34));
    }
    DrawRoundTree(painter, dice, QPointF(420, 318), 86);
    DrawRoundTree(painter, dice, QPointF(462, 306), 64);
    DrawPine(painter, QPointF(40, 340), 110);
    DrawPine(painter, QPointF(78, 350), 84);
}

QImage DrawBackground()
{
    QImage image(BackWidth, BackHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Dice dice;
    DrawSky(painter);
    DrawClouds(painter, dice);
    DrawMountains(painter, dice);
    DrawLake(painter, dice);
    DrawMeadow(painter, dice);
    DrawTrees(painter, dice);
    painter.end();
    return image;
}

void Run(const std::string& directory)
{
    const QRawFont font(QString::fromLatin1(LetterFontFile), 2048, QFont::PreferNoHinting);
    if (!font.isValid())
        throw std::runtime_error(std::string("Cannot load the font ") + LetterFontFile + ".");

    const Disc disc = MakeDisc();
    const Sprite mask = MakeMask(disc);
    WriteBmp(directory + "/Mask.bmp", mask);
    WriteBmp(directory + "/Sprite1.bmp", MakeLetteredSprite(disc, mask, DiscAFill, font, 'A'));
    WriteBmp(directory + "/Sprite2.bmp", MakeLetteredSprite(disc, mask, { 7, 39, 97 }, font, 'B'));
    WriteBmp(directory + "/Sprite3.bmp", MakeLetteredSprite(disc, mask, { 171, 36, 176 }, font, 'C'));

    const std::string backPath = directory + "/back.jpg";
    if (!DrawBackground().save(QString::fromStdString(backPath), "JPG", 90))
        throw std::runtime_error("Cannot write " + backPath + ".");

    for (int size : IconSizes) {
        const std::string iconPath = directory + "/Icon" + std::to_string(size) + ".png";
        if (!DrawIcon(font, size).save(QString::fromStdString(iconPath), "PNG"))
            throw std::runtime_error("Cannot write " + iconPath + ".");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-assets ASSETS_DIR\n");
        return 2;
    }
    // Fonts come from a file, so no display or font configuration is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    try {
        Run(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-assets: %s\n", error.what());
        return 1;
    }
    return 0;
}
