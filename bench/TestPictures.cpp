// SPDX-License-Identifier: MIT
#include "TestPictures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <turbojpeg.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tamberlow::bench {

namespace {

    class TemporaryFolder {
    public:
        TemporaryFolder()
            : path_(std::filesystem::temp_directory_path() / ("tamberlow-bench-" + std::to_string(getpid())))
        {
            std::filesystem::create_directories(path_);
        }
        ~TemporaryFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
        TemporaryFolder(const TemporaryFolder&) = delete;
        TemporaryFolder& operator=(const TemporaryFolder&) = delete;

        [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    private:
        std::filesystem::path path_;
    };

    std::uint8_t Channel(double value)
    {
        return std::uint8_t(std::lround(std::clamp(value, 0.0, 255.0)));
    }

    // Interleaved RGB: a diagonal gradient, two slow waves per channel and grain
    // of a few levels, which compresses and decodes like a photograph rather than
    // like flat colour.
    std::vector<unsigned char> PhotoLikePixels(int width, int height)
    {
        std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 3);
        std::uint32_t grain = 0x9E3779B9u;
        double scale = 6.0 / std::max(width, height);
        for (int y = 0; y < height; ++y) {
            unsigned char* row = &pixels[std::size_t(y) * std::size_t(width) * 3];
            double v = y * scale;
            for (int x = 0; x < width; ++x) {
                double u = x * scale;
                grain = grain * 1664525u + 1013904223u;
                double noise = double(grain >> 28) - 7.5;
                double gradient = 80.0 * (u + v) / 12.0;
                row[x * 3 + 0] = Channel(60 + gradient + 50 * std::sin(u * 2.1 + std::cos(v * 1.3)) + noise);
                row[x * 3 + 1] = Channel(90 + 0.5 * gradient + 45 * std::sin(v * 2.7 - u * 0.8) + noise);
                row[x * 3 + 2] = Channel(140 - gradient + 40 * std::cos(u * 1.1 * v * 0.4) + noise);
            }
        }
        return pixels;
    }

    // An APP1 segment whose Exif block holds only the orientation, big-endian.
    std::vector<unsigned char> ExifSegment(int orientation)
    {
        return { 0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12,
            0, 3, 0, 0, 0, 1, 0, std::uint8_t(orientation), 0, 0, 0, 0, 0, 0 };
    }

    void WriteJpeg(const std::filesystem::path& file, int width, int height, int orientation)
    {
        std::vector<unsigned char> pixels = PhotoLikePixels(width, height);
        std::unique_ptr<void, int (*)(tjhandle)> compressor(tjInitCompress(), tjDestroy);
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        if (tjCompress2(
                compressor.get(), pixels.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0)
            != 0)
            throw std::runtime_error(
                std::string("Cannot compress the test picture: ") + tjGetErrorStr2(compressor.get()));
        std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(jpeg), 2);
        if (orientation != 1) {
            std::vector<unsigned char> exif = ExifSegment(orientation);
            out.write(reinterpret_cast<const char*>(exif.data()), std::streamsize(exif.size()));
        }
        out.write(reinterpret_cast<const char*>(jpeg) + 2, std::streamsize(size - 2));
        if (!out.flush())
            throw std::runtime_error("Cannot write " + file.string());
    }

} // namespace

const std::filesystem::path& TestJpeg(int width, int height, int orientation)
{
    static TemporaryFolder folder;
    static std::map<std::tuple<int, int, int>, std::filesystem::path> written;
    auto [place, isNew] = written.try_emplace({ width, height, orientation });
    if (isNew) {
        std::string name
            = std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(orientation);
        place->second = folder.path() / name / "back.jpg";
        std::filesystem::create_directories(place->second.parent_path());
        WriteJpeg(place->second, width, height, orientation);
    }
    return place->second;
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("Cannot open " + file.string());
    std::vector<std::uint8_t> bytes(std::size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in)
        throw std::runtime_error("Cannot read " + file.string());
    return bytes;
}

std::optional<std::filesystem::path> TestJpegFor(benchmark::State& state, int orientation)
{
    try {
        return TestJpeg(int(state.range(0)), int(state.range(1)), orientation);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return std::nullopt;
    }
}

} // namespace tamberlow::bench
