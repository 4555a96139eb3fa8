// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Surface.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace tamberlow::test {

// The whole content of a file.
inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(stream), {} };
}

// A picture as plain pixels, apart from Surface, so that the references and the
// transforms of the tests owe nothing to the code under test.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    [[nodiscard]] Pixel at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + x]; }
};

// A PPM or PGM as djpeg and ImageMagick write it: "P6\n37 23\n255\n" and the samples.
inline Image ReadNetpbm(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    Image image;
    stream >> magic >> image.width >> image.height >> maximum;
    stream.get();
    EXPECT_TRUE((magic == "P5" || magic == "P6") && maximum == 255) << path;
    std::size_t channels = magic == "P6" ? 3 : 1;
    std::vector<std::uint8_t> samples(std::size_t(image.width) * std::size_t(image.height) * channels);
    stream.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size()));
    EXPECT_TRUE(stream) << path << " is shorter than its header says";
    for (std::size_t at = 0; at < samples.size(); at += channels)
        image.pixels.push_back(channels == 3 ? Rgb(samples[at], samples[at + 1], samples[at + 2])
                                             : Rgb(samples[at], samples[at], samples[at]));
    return image;
}

inline Image MirroredLeftToRight(const Image& in)
{
    Image out { in.width, in.height, {} };
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            out.pixels.push_back(in.at(in.width - 1 - x, y));
    return out;
}

// The left column, read upwards, becomes the top row.
inline Image TurnedClockwise(const Image& in)
{
    Image out { in.height, in.width, {} };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels.push_back(in.at(y, in.height - 1 - x));
    return out;
}

// What a viewer does to show a picture upright, as the Exif standard lists it for
// each orientation: mirror, then turn clockwise so many quarters.
inline Image Upright(Image image, int orientation)
{
    struct Steps {
        bool mirror;
        int quarters;
    };
    const Steps steps[] = { { false, 0 }, { true, 0 }, { false, 2 }, { true, 2 }, { true, 3 }, { false, 1 },
        { true, 1 }, { false, 3 } };
    Steps step = steps[orientation - 1];
    if (step.mirror)
        image = MirroredLeftToRight(image);
    for (int quarter = 0; quarter < step.quarters; ++quarter)
        image = TurnedClockwise(image);
    return image;
}

inline std::string Describe(Pixel pixel)
{
    // Built up in steps: GCC 12 takes "(" + std::string for an overlapping copy (-Wrestrict).
    std::string text = "(";
    text += std::to_string(Red(pixel)) + ", " + std::to_string(Green(pixel)) + ", "
        + std::to_string(Blue(pixel)) + ") with top byte " + std::to_string(pixel >> 24);
    return text;
}

inline testing::AssertionResult SamePixels(const Surface& surface, const Image& expected)
{
    if (expected.pixels.size() != std::size_t(expected.width) * std::size_t(expected.height))
        return testing::AssertionFailure() << "the expected picture holds " << expected.pixels.size()
                                           << " pixels, not " << expected.width << " × " << expected.height;
    if (surface.width() != expected.width || surface.height() != expected.height)
        return testing::AssertionFailure()
            << "the picture is " << surface.width() << " × " << surface.height() << ", expected "
            << expected.width << " × " << expected.height;
    int differing = 0;
    std::string first;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (surface.pixel(x, y) != expected.at(x, y) && differing++ == 0)
                first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is "
                    + Describe(surface.pixel(x, y)) + ", expected " + Describe(expected.at(x, y));
    if (differing > 0)
        return testing::AssertionFailure() << differing << " pixels differ; the first, " << first;
    return testing::AssertionSuccess();
}

} // namespace tamberlow::test
