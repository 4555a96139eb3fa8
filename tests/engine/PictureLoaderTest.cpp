// SPDX-License-Identifier: MIT
#include "engine/PictureLoader.h"

#include "InChildProcess.h"
#include "JpegFiles.h"
#include "ProcessMemory.h"
#include "ReferencePictures.h"
#include "engine/Bmp.h"
#include "engine/Error.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// jpeglib.h after the standard headers, as in the loader.
#include <jpeglib.h>

using namespace tamberlow;
using namespace tamberlow::test;

namespace {

using Clock = std::chrono::steady_clock;

// A fresh folder for the files of one test, removed afterwards.
class PictureFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // A name no other test has taken: create_directory makes none that exists.
        std::random_device random;
        do
            folder_
                = std::filesystem::temp_directory_path() / ("tamberlow-loader-" + std::to_string(random()));
        while (!std::filesystem::create_directory(folder_));
    }
    void TearDown() override
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path Write(const std::string& name, const Bytes& bytes)
    {
        std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    void ExpectRefusal(const std::filesystem::path& path, const std::string& reason)
    {
        Clock::time_point start = Clock::now();
        std::string message = "no error";
        try {
            (void)LoadPicture(path);
        } catch (const Error& error) {
            message = error.what();
        }
        // A pipe, a device, a huge header or a huge file must be refused at once.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(message, "Cannot load the picture \"" + path.string() + "\": " + reason + ".");
    }

    std::filesystem::path folder_;
};

#ifndef _WIN32
// A flat grey JPEG of side x side pixels, written by libjpeg: baseline 4:2:0, or
// progressive 4:4:4, whose coefficients take more memory than its pixels.
Bytes FlatJpeg(int side, bool progressive)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(side);
    info.image_height = JDIMENSION(side);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (progressive) {
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> grey(std::size_t(side) * 3, 128);
    JSAMPROW row = grey.data();
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, &row, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}
#endif

} // namespace

TEST(PictureLoader, LoadsABitmapByItsContent)
{
    std::string sprite = std::string(TAMBERLOW_ASSETS) + "/Sprite2.bmp";
    EXPECT_TRUE(LoadPicture(sprite) == DecodeBmp(ReadFile(sprite), PhysicalMemoryBytes()));
}

// Windows names files in UTF-16, Linux in UTF-8 bytes: a folder of any name is
// read, and a refusal names it in UTF-8.
TEST_F(PictureFiles, LoadsFromAFolderOfAnyName)
{
    const std::u8string name = u8"Zoë/Программы/Tamberlow";
    const std::filesystem::path folder = folder_ / std::filesystem::path(name);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(JpegFolder + "baseline.jpg", folder / "back.jpg");
    EXPECT_TRUE(SamePixels(LoadPicture(folder / "back.jpg"), ReadNetpbm(JpegFolder + "baseline.ppm")));

    std::string message;
    try {
        (void)LoadPicture(folder / "missing.jpg");
    } catch (const Error& error) {
        message = error.what();
    }
    EXPECT_NE(message.find(std::string(name.begin(), name.end())), std::string::npos) << message;
}

// Every byte is read as it is, the line ends and the end-of-file mark of a text
// file included: read as text on Windows, this bitmap would end early.
TEST_F(PictureFiles, ReadsEveryByteAsItIs)
{
    Bytes bitmap { 'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0,
        24, 0 };
    bitmap.resize(54);
    // Two pixels, blue, green and red each, and the row's padding.
    bitmap.insert(bitmap.end(), { '\r', '\n', 0x1A, '\n', '\r', 0x1A, 0, 0 });
    Surface picture = LoadPicture(Write("back.jpg", bitmap));
    ASSERT_EQ(picture.width(), 2);
    EXPECT_EQ(picture.scanline(0)[0], Rgb(0x1A, '\n', '\r'));
    EXPECT_EQ(picture.scanline(0)[1], Rgb(0x1A, '\r', '\n'));
}

// What the loader counts for a picture must be what loading it holds at its
// peak: read in a child process, whose peak starts at its size when it is made.
TEST_F(PictureFiles, CountsTheMemoryLoadingHoldsAtItsPeak)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP()
        << "the address sanitizer keeps freed memory resident for a while, which the peak would count";
#endif
#ifdef _WIN32
    GTEST_SKIP() << test::NoChildProcess;
#else
    constexpr int Side = 4096;
    constexpr std::int64_t MiB = 1 << 20;
    for (bool progressive : { false, true }) {
        SCOPED_TRACE(progressive ? "progressive 4:4:4" : "baseline 4:2:0");
        Bytes jpeg = FlatJpeg(Side, progressive);
        std::filesystem::path path = Write("back.jpg", jpeg);
        // On a machine of no memory, the refusal names the count.
        std::smatch needs;
        std::string refusal = DecodeError(jpeg, 0);
        ASSERT_TRUE(std::regex_search(refusal, needs, std::regex("needs ([0-9,]+) MiB"))) << refusal;
        std::int64_t counted = std::stoll(std::regex_replace(needs[1].str(), std::regex(","), "")) * MiB;
        std::string peak = test::InChildProcess([&] {
            std::int64_t before = MemoryOfThisProcess().resident;
            Surface picture = LoadPicture(path);
            Surface untouched = picture.clone();
            return std::to_string(MemoryOfThisProcess().peakResident - before);
        });
        std::int64_t measured = std::stoll(peak);
        EXPECT_NEAR(double(counted), double(measured), 0.1 * double(measured))
            << "counted " << counted / MiB << " MiB, measured " << measured / MiB << " MiB";
    }
#endif
}

TEST(PictureLoader, NamesWhatAnUnsupportedPictureIs)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        { "PNG", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR",
            "it is a PNG picture, which is not supported; only JPEG and BMP pictures are" },
        { "GIF", "GIF89a\x01\0\x01\0",
            "it is a GIF picture, which is not supported; only JPEG and BMP pictures are" },
        { "WebP", std::string("RIFF\0\0\0\0WEBPVP8 ", 16),
            "it is a WebP picture, which is not supported; only JPEG and BMP pictures are" },
        { "TIFF", std::string("II*\0\x08\0\0\0", 8),
            "it is a TIFF picture, which is not supported; only JPEG and BMP pictures are" },
        { "HEIF",
            std::string("\0\0\0\x18"
                        "ftypheic\0\0\0\0mif1heic",
                24),
            "it is a HEIF picture, which is not supported; only JPEG and BMP pictures are" },
        { "AVIF",
            std::string("\0\0\0\x1C"
                        "ftypavif\0\0\0\0avifmif1",
                24),
            "it is an AVIF picture, which is not supported; only JPEG and BMP pictures are" },
        { "MP4 video",
            std::string("\0\0\0\x18"
                        "ftypisom\0\0\x02\0isomiso2",
                24),
            "it is not a JPEG or BMP file" },
        { "text", "Hello,\r\n\tworld\n", "it is text, not a picture" },
        { "binary", std::string("\x01\x02\x03\0", 4), "it is not a JPEG or BMP file" },
        { "two bytes", "\x01\x02", "it is only 2 bytes long, too short to be a picture" },
        { "the JPEG start marker alone", "\xFF\xD8",
            "the JPEG data is truncated: it ends inside its header" },
        { "nothing", "", "it is empty" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(DecodeError(Bytes(test.bytes.begin(), test.bytes.end())), test.reason);
    }
}

TEST_F(PictureFiles, EveryFailureNamesTheFileAndTheReason)
{
    Bytes jpeg = ReadFile(JpegFolder + "baseline.jpg");
    std::size_t frame = FindMarker(jpeg, 0xC0);
    std::size_t scan = FindMarker(jpeg, 0xDA);
    auto changed = [&](const std::function<void(Bytes&)>& change) {
        Bytes copy = jpeg;
        change(copy);
        return copy;
    };
    auto cut = [&](std::size_t size) { return Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(size)); };
    auto text = [](const std::string& bytes) { return Bytes(bytes.begin(), bytes.end()); };
    Bytes flatBitmap { 'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0 };
    flatBitmap.resize(58);
    flatBitmap[26] = 1, flatBitmap[28] = 24; // 1 x 0 pixels, 1 plane, 24 bits

    struct Case {
        const char* name;
        std::function<std::filesystem::path()> make;
        std::string reason;
    };
#ifdef _WIN32
    // A pipe's server end, open while the loader tries the client's.
    std::unique_ptr<void, decltype(&CloseHandle)> pipeServer(nullptr, &CloseHandle);
#endif
    const std::vector<Case> cases {
        { "missing", [&] { return folder_ / "back.jpg"; }, "it does not exist" },
        { "a directory", [&] { return folder_; }, "it is a directory" },
        { "beneath a file", [&] { return Write("file", jpeg) / "back.jpg"; },
            "a part of its path is not a folder" },
#ifdef _WIN32
        { "a named pipe",
            [&] {
                std::filesystem::path path = L"\\\\.\\pipe\\tamberlow-loader-" + folder_.filename().wstring();
                pipeServer.reset(CreateNamedPipeW(
                    path.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr));
                EXPECT_NE(pipeServer.get(), INVALID_HANDLE_VALUE);
                return path;
            },
            "it is a named pipe, not a regular file" },
        { "a character device", [] { return std::filesystem::path("NUL"); },
            "it is a character device, not a regular file" },
#else
        { "a link to nothing",
            [&] {
                std::filesystem::create_symlink(folder_ / "removed.jpg", folder_ / "back.jpg");
                return folder_ / "back.jpg";
            },
            "it does not exist" },
        { "a named pipe",
            [&] {
                std::filesystem::path path = folder_ / "back.jpg";
                EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                return path;
            },
            "it is a named pipe, not a regular file" },
        { "a character device", [] { return std::filesystem::path("/dev/zero"); },
            "it is a character device, not a regular file" },
#endif
        { "empty", [&] { return Write("back.jpg", {}); }, "it is empty" },
        { "one byte", [&] { return Write("back.jpg", { 0xFF }); },
            "it is only 1 byte long, too short to be a picture" },
        { "JPEG cut in its header", [&] { return Write("back.jpg", cut(frame + 4)); },
            "the JPEG data is truncated: it ends inside its header" },
        { "JPEG cut in its scan header", [&] { return Write("back.jpg", cut(scan + 6)); },
            "the JPEG data is truncated: it ends inside its header" },
        { "JPEG of 65501 x 23",
            [&] {
                return Write(
                    "back.jpg", changed([&](Bytes& bytes) { PutBigEndian16(bytes, frame + 7, 65501); }));
            },
            "the JPEG picture is 65501 × 23 pixels, larger than libjpeg's limit of 65,500 on a side" },
        { "bitmap of height 0", [&] { return Write("back.jpg", flatBitmap); },
            "the bitmap is 1 × 0 pixels; a picture needs at least 1 × 1" },
        { "a PNG named back.jpg", [&] { return Write("back.jpg", text("\x89PNG\r\n\x1A\n\0\0\0\rIHDR")); },
            "it is a PNG picture, which is not supported; only JPEG and BMP pictures are" },
        { "a GIF named back.jpg", [&] { return Write("back.jpg", text("GIF87a\x01\0\x01\0\x80\0\0")); },
            "it is a GIF picture, which is not supported; only JPEG and BMP pictures are" },
        { "text named back.jpg", [&] { return Write("back.jpg", text("<html>not a picture</html>\n")); },
            "it is text, not a picture" },
        { "64 MiB of nothing",
            [&] {
                std::filesystem::path path = Write("back.jpg", {});
                std::filesystem::resize_file(path, 64 << 20);
                return path;
            },
            "it is not a JPEG or BMP file" },
        { "600 MiB",
            [&] {
                std::filesystem::path path = Write("back.jpg", jpeg);
                std::filesystem::resize_file(path, 600 << 20);
                return path;
            },
            "it is 629,145,600 bytes long, larger than the limit of 536,870,912 bytes (512 MiB) for a "
            "picture file" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove(folder_ / "back.jpg");
        ExpectRefusal(test.make(), test.reason);
    }
}

// As the package installs it: back.jpg beside the program links to the picture elsewhere.
TEST_F(PictureFiles, LoadsThePictureALinkLeadsTo)
{
#ifdef _WIN32
    GTEST_SKIP() << "no symbolic links: mingw's std::filesystem::create_symlink is not implemented, and "
                    "the link is the Debian package's";
#else
    const std::filesystem::path picture = Write("elsewhere.jpg", ReadFile(JpegFolder + "baseline.jpg"));
    std::filesystem::create_symlink(picture, folder_ / "back.jpg");
    EXPECT_TRUE(SamePixels(LoadPicture(folder_ / "back.jpg"), ReadNetpbm(JpegFolder + "baseline.ppm")));
#endif
}

// Root may read any file, so as root the file is loaded by a child process that
// has become nobody.
TEST_F(PictureFiles, AnUnreadableFileIsRefused)
{
#ifdef _WIN32
    GTEST_SKIP() << "who may read a file is its ACL on Windows, which Wine does not enforce; "
                    "perms::none only makes a file read-only there";
#else
    std::filesystem::path path = Write("back.jpg", ReadFile(JpegFolder + "baseline.jpg"));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    if (geteuid() != 0) {
        ExpectRefusal(path, "permission to read it is denied");
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    std::filesystem::permissions(
        folder_, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    std::string message = test::InChildProcess([&] {
        if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
            return std::string("could not become nobody");
        try {
            (void)LoadPicture(path);
        } catch (const Error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    });
    EXPECT_EQ(message, "Cannot load the picture \"" + path.string() + "\": permission to read it is denied.");
#endif
}
