// SPDX-License-Identifier: MIT
#include "engine/PictureLoader.h"

#include "InChildProcess.h"
#include "ReferencePictures.h"
#include "engine/Bmp.h"
#include "engine/Error.h"

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// jpeglib.h after the standard headers, as in the loader.
#include <jpeglib.h>
// Then the codes of its messages.
#include <jerror.h>

using namespace tamberlow;
using namespace tamberlow::test;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

const std::string JpegFolder = std::string(TAMBERLOW_TEST_DATA) + "/jpeg/";

Image MirroredLeftToRight(const Image& in)
{
    Image out { in.width, in.height, {} };
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            out.pixels.push_back(in.at(in.width - 1 - x, y));
    return out;
}

// The left column, read upwards, becomes the top row.
Image TurnedClockwise(const Image& in)
{
    Image out { in.height, in.width, {} };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels.push_back(in.at(y, in.height - 1 - x));
    return out;
}

// What a viewer does to show a picture upright, as the Exif standard lists it for
// each orientation: mirror, then turn clockwise so many quarters.
Image Upright(Image image, int orientation)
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

void PutBigEndian16(Bytes& bytes, std::size_t at, unsigned value)
{
    bytes[at] = std::uint8_t(value >> 8);
    bytes[at + 1] = std::uint8_t(value);
}

constexpr std::uint16_t TypeByte = 1;
constexpr std::uint16_t TypeShort = 3;
constexpr std::uint16_t TypeLong = 4;
constexpr std::uint16_t TypeRational = 5;
constexpr std::uint16_t TypeSignedLong = 9;

// The orientation entry as a writer stores it: its type, count and value.
struct OrientationEntry {
    std::uint16_t type = TypeShort;
    std::uint32_t count = 1;
    std::uint32_t value = 1;
};

// An APP1 segment holding an Exif TIFF block, big- or little-endian, whose IFD0
// has an image-width entry and then the orientation; change() may spoil the block.
// A single value fills its field from the left, 32-bit types the whole field.
Bytes ExifSegment(
    bool littleEndian, OrientationEntry orientation, const std::function<void(Bytes&)>& change = {})
{
    Bytes tiff;
    auto put = [&](std::uint32_t value, int size) {
        for (int index = 0; index < size; ++index) {
            int shift = 8 * (littleEndian ? index : size - 1 - index);
            tiff.push_back(std::uint8_t(value >> shift));
        }
    };
    tiff.push_back(littleEndian ? 'I' : 'M');
    tiff.push_back(littleEndian ? 'I' : 'M');
    put(42, 2);
    put(8, 4); // IFD0 right after the header
    put(2, 2);
    put(0x0100, 2), put(TypeShort, 2), put(1, 4), put(37, 2), put(0, 2);
    put(0x0112, 2), put(orientation.type, 2), put(orientation.count, 4);
    if (orientation.type == TypeLong || orientation.type == TypeSignedLong)
        put(orientation.value, 4);
    else
        put(orientation.value, 2), put(0, 2);
    put(0, 4); // no IFD1
    if (change)
        change(tiff);
    const Bytes start { 0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0 };
    Bytes segment(start.size() + tiff.size());
    std::copy(tiff.begin(), tiff.end(), std::copy(start.begin(), start.end(), segment.begin()));
    PutBigEndian16(segment, 2, unsigned(segment.size() - 2));
    return segment;
}

Bytes WithSegmentAfterSoi(const Bytes& jpeg, const Bytes& segment)
{
    Bytes result(jpeg.size() + segment.size());
    auto at = std::copy(jpeg.begin(), jpeg.begin() + 2, result.begin());
    std::copy(jpeg.begin() + 2, jpeg.end(), std::copy(segment.begin(), segment.end(), at));
    return result;
}

std::size_t FindMarker(const Bytes& jpeg, std::uint8_t marker)
{
    for (std::size_t at = 0; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == marker)
            return at;
    ADD_FAILURE() << "no marker " << int(marker);
    return 0;
}

std::string DecodeError(const Bytes& bytes, std::int64_t physicalMemory = PhysicalMemoryBytes())
{
    try {
        (void)DecodePicture(bytes, physicalMemory);
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

struct GoodJpeg {
    const char* name;
    const char* reference;
};

const GoodJpeg GoodJpegs[] = {
    { "baseline.jpg", "baseline.ppm" },
    { "progressive.jpg", "progressive.ppm" },
    { "greyscale.jpg", "greyscale.pgm" },
    { "cmyk.jpg", "cmyk.ppm" },
    { "ycck.jpg", "ycck.ppm" },
    { "sampled-4x2.jpg", "sampled-4x2.ppm" },
    { "sampled-3x1.jpg", "sampled-3x1.ppm" },
    { "chroma-2x1-and-1x2.jpg", "chroma-2x1-and-1x2.ppm" },
    { "luma-below-chroma.jpg", "luma-below-chroma.ppm" },
    { "rgb-one-plane-subsampled.jpg", "rgb-one-plane-subsampled.ppm" },
    { "arithmetic.jpg", "arithmetic.ppm" },
    { "arithmetic-progressive.jpg", "arithmetic-progressive.ppm" },
    { "progressive-4x2.jpg", "progressive-4x2.ppm" },
    { "non-interleaved.jpg", "non-interleaved.ppm" },
    { "restarts.jpg", "restarts.ppm" },
};

// libjpeg's text for one of its messages, its parameters as printf's conversions.
std::string LibjpegText(int code)
{
    jpeg_error_mgr errors {};
    jpeg_std_error(&errors);
    return errors.jpeg_message_table[code];
}

// Whether text is what libjpeg says for message code, whatever its parameters.
bool IsLibjpegMessage(const std::string& text, int code)
{
    static const std::regex Conversion("%[-0-9.]*[a-z]+");
    static const std::regex Special(R"([.^$|()\[\]{}*+?\\])");
    std::string format = LibjpegText(code);
    std::string pattern;
    std::sregex_token_iterator part(format.begin(), format.end(), Conversion, { -1, 0 });
    for (bool isConversion = false; part != std::sregex_token_iterator();
         ++part, isConversion = !isConversion)
        pattern += isConversion ? std::string(".+") : std::regex_replace(part->str(), Special, R"(\$&)");
    return std::regex_match(text, std::regex(pattern));
}

// Whether message is clause followed by libjpeg's text for message code, quoted.
testing::AssertionResult IsClauseWithLibjpegReason(
    const std::string& message, const std::string& clause, int code)
{
    const std::string quoteStart = clause + " (libjpeg: \"";
    if (message.starts_with(quoteStart) && message.ends_with("\")")
        && IsLibjpegMessage(message.substr(quoteStart.size(), message.size() - quoteStart.size() - 2), code))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
        << "\"" << message << "\" is not \"" << clause << "\" with libjpeg's reason \"" << LibjpegText(code)
        << "\" in quotes";
}

// The codes of the warnings libjpeg gives when it decodes jpeg alone, as djpeg
// does, up to its end or to the error that stops it.
std::set<int> LibjpegWarnings(const Bytes& jpeg)
{
    struct Decoding {
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        std::jmp_buf failed {};
        std::set<int> warnings;
    } decoding;
    decoding.info.err = jpeg_std_error(&decoding.errors);
    decoding.errors.error_exit
        = [](j_common_ptr info) { std::longjmp(static_cast<Decoding*>(info->client_data)->failed, 1); };
    decoding.errors.emit_message = [](j_common_ptr info, int level) {
        if (level < 0)
            static_cast<Decoding*>(info->client_data)->warnings.insert(info->err->msg_code);
    };
    decoding.info.client_data = &decoding;
    jpeg_create_decompress(&decoding.info);
    if (setjmp(decoding.failed) == 0) {
        jpeg_decompress_struct& info = decoding.info;
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
            info.output_width * JDIMENSION(info.output_components), 1);
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, row, 1);
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&decoding.info);
    return decoding.warnings;
}

std::string WarningNames(const std::set<int>& codes)
{
    std::string names;
    for (int code : codes)
        names += (names.empty() ? "\"" : ", \"") + LibjpegText(code) + "\"";
    return names.empty() ? "none" : names;
}

// A fresh folder for the files of one test, removed afterwards.
class PictureFiles : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tamberlow-loader-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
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

} // namespace

TEST(PictureLoader, JpegsDecodeAsDjpegDecodesThem)
{
    for (const GoodJpeg& jpeg : GoodJpegs) {
        SCOPED_TRACE(jpeg.name);
        Surface surface = LoadPicture(JpegFolder + jpeg.name);
        EXPECT_TRUE(SamePixels(surface, ReadNetpbm(JpegFolder + jpeg.reference)));
    }
}

TEST(PictureLoader, LoadsABitmapByItsContent)
{
    std::string sprite = std::string(TAMBERLOW_ASSETS) + "/Sprite2.bmp";
    EXPECT_TRUE(LoadPicture(sprite) == DecodeBmp(ReadFile(sprite)));
}

TEST(PictureLoader, TurnsPicturesUprightAsTheirExifOrientationSays)
{
    Bytes jpeg = ReadFile(JpegFolder + "baseline.jpg");
    Image stored = ReadNetpbm(JpegFolder + "baseline.ppm");
    for (std::uint16_t type : { TypeShort, TypeLong, TypeSignedLong })
        for (bool littleEndian : { false, true })
            for (std::uint32_t orientation = 1; orientation <= 8; ++orientation) {
                SCOPED_TRACE("type " + std::to_string(type)
                    + (littleEndian ? ", little-endian" : ", big-endian") + ", orientation "
                    + std::to_string(orientation));
                Bytes exif = ExifSegment(littleEndian, { type, 1, orientation });
                Surface surface = DecodePicture(WithSegmentAfterSoi(jpeg, exif));
                EXPECT_TRUE(SamePixels(surface, Upright(stored, int(orientation))));
            }
}

// Rows turned as they come from libjpeg, also through the CMYK conversion and
// for a first APP1 segment that is no Exif block.
TEST(PictureLoader, TurnsEveryKindOfPictureUpright)
{
    const Bytes otherApp1 { 0xFF, 0xE1, 0, 8, 'h', 't', 't', 'p', ':', '/' };
    for (const GoodJpeg& jpeg : GoodJpegs)
        for (std::uint32_t orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::string(jpeg.name) + ", orientation " + std::to_string(orientation));
            Bytes exif = ExifSegment(true, { TypeShort, 1, orientation });
            Bytes turned
                = WithSegmentAfterSoi(WithSegmentAfterSoi(ReadFile(JpegFolder + jpeg.name), exif), otherApp1);
            EXPECT_TRUE(SamePixels(
                DecodePicture(turned), Upright(ReadNetpbm(JpegFolder + jpeg.reference), int(orientation))));
        }
}

TEST(PictureLoader, AnyOtherOrientationEntryLeavesThePictureAsStored)
{
    struct Case {
        const char* name;
        OrientationEntry entry;
    };
    const Case cases[] = {
        { "SHORT 0", { TypeShort, 1, 0 } },
        { "SHORT 9", { TypeShort, 1, 9 } },
        { "SHORT, two of them", { TypeShort, 2, 6 } },
        { "LONG 0", { TypeLong, 1, 0 } },
        { "LONG with high bits", { TypeLong, 1, 0x10006 } },
        { "LONG, two of them", { TypeLong, 2, 6 } },
        { "SLONG -6", { TypeSignedLong, 1, std::uint32_t(-6) } },
        { "BYTE", { TypeByte, 1, 6 } },
        { "RATIONAL", { TypeRational, 1, 6 } },
    };
    Bytes jpeg = ReadFile(JpegFolder + "baseline.jpg");
    Image stored = ReadNetpbm(JpegFolder + "baseline.ppm");
    for (const Case& test : cases)
        for (bool littleEndian : { false, true }) {
            SCOPED_TRACE(std::string(test.name) + (littleEndian ? ", little-endian" : ", big-endian"));
            Surface surface = DecodePicture(WithSegmentAfterSoi(jpeg, ExifSegment(littleEndian, test.entry)));
            EXPECT_TRUE(SamePixels(surface, stored));
        }
}

TEST(PictureLoader, ABrokenExifBlockLeavesThePictureAsStored)
{
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
    };
    const Case cases[] = {
        { "IFD0 beyond the block", [](Bytes& tiff) { tiff[4] = 0x7F; } },
        { "IFD0 at the very end", [](Bytes& tiff) { tiff[7] = std::uint8_t(tiff.size()); } },
        { "more entries than the block holds, none the orientation",
            [](Bytes& tiff) { tiff[8] = tiff[9] = 0xFF, tiff[23] = 0x13; } },
        { "IFD0 linked to itself, without the orientation",
            [](Bytes& tiff) { tiff[23] = 0x13, tiff[37] = 8; } },
        { "block cut after the first entry", [](Bytes& tiff) { tiff.resize(22); } },
        { "block cut inside its header", [](Bytes& tiff) { tiff.resize(5); } },
        { "not TIFF", [](Bytes& tiff) { tiff[3] = 43; } },
        { "unknown byte order", [](Bytes& tiff) { tiff[0] = 'X'; } },
    };
    Bytes jpeg = ReadFile(JpegFolder + "baseline.jpg");
    Image stored = ReadNetpbm(JpegFolder + "baseline.ppm");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Bytes exif = ExifSegment(false, { TypeShort, 1, 6 }, test.change);
        EXPECT_TRUE(SamePixels(DecodePicture(WithSegmentAfterSoi(jpeg, exif)), stored));
    }
}

// A change to one of the test JPEGs, the libjpeg message that must decide it and,
// for a refusal, the clause the message must quote it in.
struct JpegChange {
    const char* name;
    const char* file;
    std::function<void(Bytes&)> change;
    int code = 0;
    std::string clause = {};
};

Bytes Changed(const JpegChange& test)
{
    Bytes jpeg = ReadFile(JpegFolder + test.file);
    test.change(jpeg);
    return jpeg;
}

// Where the entropy-coded data of the first scan starts.
std::size_t ScanData(const Bytes& jpeg)
{
    std::size_t scan = FindMarker(jpeg, 0xDA);
    return scan + 2 + (std::size_t(jpeg[scan + 2]) << 8 | jpeg[scan + 3]);
}

// Where the SOS marker of the second scan is.
std::size_t SecondScan(const Bytes& jpeg)
{
    std::size_t data = ScanData(jpeg);
    return data + FindMarker(Bytes(jpeg.begin() + std::ptrdiff_t(data), jpeg.end()), 0xDA);
}

// Where the SOS marker of the last scan is.
std::size_t LastScan(const Bytes& jpeg)
{
    std::size_t scan = FindMarker(jpeg, 0xDA);
    for (std::size_t at = scan; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA)
            scan = at;
    return scan;
}

std::size_t FindText(const Bytes& jpeg, const std::string& text)
{
    auto found = std::search(jpeg.begin(), jpeg.end(), text.begin(), text.end());
    EXPECT_NE(found, jpeg.end()) << "no " << text;
    return std::size_t(found - jpeg.begin());
}

// Bytes that are no marker, as writers leave them: no 0xFF among them.
Bytes StrayBytes(std::size_t count)
{
    Bytes bytes;
    for (std::size_t index = 0; index < count; ++index)
        bytes.push_back(std::uint8_t((index * 37 + 11) % 255));
    return bytes;
}

void InsertBeforeEnd(Bytes& jpeg, const Bytes& bytes)
{
    jpeg.insert(jpeg.end() - 2, bytes.begin(), bytes.end());
}

void InsertBeforeRestart(Bytes& jpeg, const Bytes& bytes)
{
    jpeg.insert(jpeg.begin() + std::ptrdiff_t(FindMarker(jpeg, 0xD0)), bytes.begin(), bytes.end());
}

// libjpeg warns of each of these, yet every pixel is there and intact.
TEST(PictureLoader, AcceptsWhatLibjpegWarnsOfBesideThePixels)
{
    const JpegChange cases[] = {
        { "JFIF revision 3.01", "baseline.jpg",
            [](Bytes& jpeg) {
                std::size_t version = FindText(jpeg, std::string("JFIF\0", 5)) + 5;
                jpeg[version] = 3, jpeg[version + 1] = 1;
            },
            JWRN_JFIF_MAJOR },
        { "zero padding before EOI after the scan", "baseline.jpg",
            [](Bytes& jpeg) { InsertBeforeEnd(jpeg, Bytes(16, 0)); }, JWRN_EXTRANEOUS_DATA },
        { "a few stray bytes before EOI", "baseline.jpg",
            [](Bytes& jpeg) { InsertBeforeEnd(jpeg, StrayBytes(9)); }, JWRN_EXTRANEOUS_DATA },
        { "thousands of stray bytes before EOI", "baseline.jpg",
            [](Bytes& jpeg) { InsertBeforeEnd(jpeg, StrayBytes(3000)); }, JWRN_EXTRANEOUS_DATA },
        { "stray bytes before a restart marker", "restarts.jpg",
            [](Bytes& jpeg) { InsertBeforeRestart(jpeg, StrayBytes(17)); }, JWRN_EXTRANEOUS_DATA },
        { "stray bytes before a restart marker and EOI", "restarts.jpg",
            [](Bytes& jpeg) {
                InsertBeforeRestart(jpeg, StrayBytes(1000));
                InsertBeforeEnd(jpeg, StrayBytes(2000));
            },
            JWRN_EXTRANEOUS_DATA },
        { "zero padding between progressive scans", "progressive.jpg",
            [](Bytes& jpeg) { jpeg.insert(jpeg.begin() + std::ptrdiff_t(SecondScan(jpeg)), 5, 0); },
            JWRN_EXTRANEOUS_DATA },
        { "stray bytes between header segments", "baseline.jpg",
            [](Bytes& jpeg) {
                jpeg.insert(
                    jpeg.begin() + std::ptrdiff_t(FindMarker(jpeg, 0xDB)), { 0x00, 0x12, 0xFF, 0x00 });
            },
            JWRN_EXTRANEOUS_DATA },
        { "a restart marker after the last scan", "baseline.jpg",
            [](Bytes& jpeg) {
                InsertBeforeEnd(jpeg, { 0xFF, 0xD0 });
            } },
        { "no EOI after a complete scan", "baseline.jpg", [](Bytes& jpeg) { jpeg.resize(jpeg.size() - 2); },
            JWRN_JPEG_EOF },
        { "no EOI after the last of several sequential scans", "non-interleaved.jpg",
            [](Bytes& jpeg) { jpeg.resize(jpeg.size() - 2); }, JWRN_JPEG_EOF },
        { "a progressive JPEG without the last byte of its EOI", "progressive.jpg",
            [](Bytes& jpeg) { jpeg.pop_back(); }, JWRN_JPEG_EOF },
        { "bytes after EOI", "baseline.jpg",
            [](Bytes& jpeg) {
                jpeg.insert(jpeg.end(), { 0x12, 0xFF, 0xD8, 0 });
            } },
        // Some writers leave the spectral selection of a sequential scan zero.
        { "sequential scan with zero spectral fields", "baseline.jpg",
            [](Bytes& jpeg) {
                std::size_t data = ScanData(jpeg);
                jpeg[data - 3] = jpeg[data - 2] = jpeg[data - 1] = 0;
            },
            JWRN_NOT_SEQUENTIAL },
        // An unknown transform of four components is taken as YCCK.
        { "unknown Adobe colour transform", "ycck.jpg",
            [](Bytes& jpeg) { jpeg[FindText(jpeg, "Adobe") + 11] = 7; }, JWRN_ADOBE_XFORM },
    };
    for (const JpegChange& test : cases) {
        SCOPED_TRACE(test.name);
        Bytes jpeg = Changed(test);
        std::set<int> expected;
        if (test.code != 0)
            expected.insert(test.code);
        EXPECT_EQ(LibjpegWarnings(jpeg), expected)
            << "libjpeg warns of " << WarningNames(LibjpegWarnings(jpeg)) << ", expected "
            << WarningNames(expected);
        std::string reference = std::filesystem::path(test.file).replace_extension(".ppm").string();
        try {
            EXPECT_TRUE(SamePixels(DecodePicture(jpeg), ReadNetpbm(JpegFolder + reference)));
        } catch (const Error& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(PictureLoader, RefusesOnlyDamagedOrMissingPixelsWithLibjpegsReason)
{
    const std::string truncated = "the JPEG data is truncated";
    const std::string corrupt = "the JPEG data is corrupt";
    const std::string undecodable = "the JPEG data cannot be decoded";
    auto cutAt = [](std::function<std::size_t(const Bytes&)> where) {
        return [where](Bytes& jpeg) { jpeg.resize(where(jpeg)); };
    };
    const JpegChange cases[] = {
        { "cut inside the scan", "baseline.jpg",
            cutAt([](const Bytes& jpeg) { return ScanData(jpeg) + 200; }), JWRN_JPEG_EOF, truncated },
        { "cut inside an arithmetic-coded scan", "arithmetic.jpg",
            cutAt([](const Bytes& jpeg) { return ScanData(jpeg) + 200; }), JWRN_JPEG_EOF, truncated },
        { "cut between progressive scans", "progressive.jpg", cutAt(SecondScan), JWRN_JPEG_EOF, truncated },
        { "cut inside the last progressive scan", "progressive.jpg",
            cutAt([](const Bytes& jpeg) { return LastScan(jpeg) + 20; }), JWRN_JPEG_EOF, truncated },
        { "cut between sequential scans", "non-interleaved.jpg", cutAt(SecondScan), JWRN_JPEG_EOF,
            truncated },
        { "cut between arithmetic-coded progressive scans", "arithmetic-progressive.jpg", cutAt(SecondScan),
            JWRN_JPEG_EOF, truncated },
        { "corrupt entropy-coded data", "baseline.jpg",
            [](Bytes& jpeg) {
                for (std::size_t at = ScanData(jpeg) + 3; at < ScanData(jpeg) + 7; ++at)
                    jpeg[at] ^= 0xE8;
            },
            JWRN_HUFF_BAD_CODE, corrupt },
        { "corrupt arithmetic-coded data", "arithmetic.jpg",
            [](Bytes& jpeg) { std::fill_n(jpeg.begin() + std::ptrdiff_t(ScanData(jpeg) + 190), 8, 0x08); },
            JWRN_ARITH_BAD_CODE, corrupt },
        // The scan stops at a restart marker; the blocks after it would be grey.
        { "a restart marker inside a scan without restarts", "baseline.jpg",
            [](Bytes& jpeg) {
                jpeg.insert(jpeg.begin() + std::ptrdiff_t(ScanData(jpeg) + 100), { 0xFF, 0xD3 });
            },
            JWRN_HIT_MARKER, corrupt },
        { "restart markers out of order", "restarts.jpg",
            [](Bytes& jpeg) { jpeg[FindMarker(jpeg, 0xD0) + 1] = 0xD5; }, JWRN_MUST_RESYNC, corrupt },
        // Bits refined by the first scan that no scan sent before.
        { "a progressive scan refining what was never sent", "progressive.jpg",
            [](Bytes& jpeg) {
                std::uint8_t& approximation = jpeg[ScanData(jpeg) - 1];
                int low = approximation & 0xF;
                approximation = std::uint8_t((low + 1) << 4 | low);
            },
            JWRN_BOGUS_PROGRESSION, corrupt },
        { "a quantisation table the frame needs is missing", "baseline.jpg",
            [](Bytes& jpeg) { jpeg[FindMarker(jpeg, 0xDB) + 4] = 3; }, JERR_NO_QUANT_TABLE, undecodable },
        { "a bad marker length", "baseline.jpg",
            [](Bytes& jpeg) { PutBigEndian16(jpeg, FindMarker(jpeg, 0xDB) + 2, 1); }, JERR_BAD_LENGTH,
            undecodable },
        { "an unknown marker", "baseline.jpg", [](Bytes& jpeg) { jpeg[3] = 0x02; }, JERR_UNKNOWN_MARKER,
            undecodable },
        { "width 0", "baseline.jpg", [](Bytes& jpeg) { PutBigEndian16(jpeg, FindMarker(jpeg, 0xC0) + 7, 0); },
            JERR_EMPTY_IMAGE, undecodable },
        { "the start marker and then no JPEG", "baseline.jpg",
            [](Bytes& jpeg) {
                const std::string garbage = "not a picture at all \xFF\x4B and more";
                jpeg.resize(2);
                jpeg.insert(jpeg.end(), garbage.begin(), garbage.end());
            },
            JERR_UNKNOWN_MARKER, undecodable },
    };
    for (const JpegChange& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(IsClauseWithLibjpegReason(DecodeError(Changed(test)), test.clause, test.code));
    }
}

// Each from the test JPEG by its frame header (a coding process, a sample
// precision or a height of 0 that libjpeg-turbo does not decode), or by the
// segment a hierarchical JPEG starts with.
TEST(PictureLoader, NamesTheKindsOfJpegItDoesNotRead)
{
    auto frame = [](std::uint8_t marker, std::uint8_t precision, unsigned height) {
        return [=](Bytes& jpeg) {
            std::size_t at = FindMarker(jpeg, 0xC0);
            jpeg[at + 1] = marker;
            jpeg[at + 4] = precision;
            PutBigEndian16(jpeg, at + 5, height);
        };
    };
    // DHP: the size of the whole picture before its frames, 8 bits, one component.
    auto hierarchy = [](Bytes& jpeg) {
        jpeg.insert(jpeg.begin() + std::ptrdiff_t(FindMarker(jpeg, 0xC0)),
            { 0xFF, 0xDE, 0, 11, 8, 0, 23, 0, 37, 1, 1, 0x11, 0 });
    };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        std::string kind;
    };
    const Case cases[] = {
        { "12-bit samples", frame(0xC1, 12, 23), "a JPEG of 12-bit samples" },
        { "16-bit samples", frame(0xC1, 16, 23), "a JPEG of 16-bit samples" },
        { "lossless", frame(0xC3, 8, 23), "a lossless JPEG" },
        { "lossless of 12 bits", frame(0xC3, 12, 23), "a lossless JPEG" },
        { "lossless, arithmetic-coded", frame(0xCB, 8, 23), "a lossless JPEG" },
        { "hierarchical", frame(0xC5, 8, 23), "a hierarchical JPEG" },
        { "hierarchical, progressive", frame(0xC6, 8, 23), "a hierarchical JPEG" },
        { "hierarchical, starting with DHP", hierarchy, "a hierarchical JPEG" },
        { "height in a DNL marker", frame(0xC0, 8, 0),
            "a JPEG whose height is given only after its first scan (in a DNL marker)" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Bytes jpeg = ReadFile(JpegFolder + "baseline.jpg");
        test.change(jpeg);
        EXPECT_EQ(DecodeError(jpeg), "it is " + test.kind + ", which this program does not read");
    }
}

TEST(PictureLoader, RefusesMoreThan500Scans)
{
    EXPECT_EQ(DecodeError(ReadFile(TAMBERLOW_TEST_DATA "/many-scans.jpg")),
        "the JPEG data has more than 500 scans, far more than any picture needs");
}

TEST(PictureLoader, RefusesFromTheHeaderWhatHalfOfMemoryCannotHold)
{
    constexpr std::int64_t TwoGB = 2'000'000'000;
    constexpr std::int64_t TwoGiB = std::int64_t(2) << 30;
    struct Case {
        std::int64_t width, height, decoderBytes, memory;
        std::string reason;
    };
    const Case cases[] = {
        { 8000, 6000, 0, TwoGB, "no error" },
        // No limit but memory: 20000 x 14000 on a machine of 16 GiB.
        { 20000, 14000, 0, std::int64_t(16) << 30, "no error" },
        { 16000, 12000, 0, TwoGB,
            "the JPEG picture is 16000 × 12000 pixels, and loading it needs 1,465 MiB, more than half of "
            "this "
            "machine's 1,907 MiB of memory" },
        // Two surfaces of 4 bytes a pixel in exactly half of 2 GiB, and one row more.
        { 16384, 8192, 0, TwoGiB, "no error" },
        { 16384, 8193, 0, TwoGiB,
            "the JPEG picture is 16384 × 8193 pixels, and loading it needs 1,025 MiB, more than half of this "
            "machine's 2,048 MiB of memory" },
        // What the decoder holds beside the picture, here a progressive 4:4:4
        // JPEG's coefficients, counts where it is more than the untouched copy.
        { 8000, 8000, 8000 * 8000 * 6, TwoGiB / 2,
            "the JPEG picture is 8000 × 8000 pixels, and loading it needs 611 MiB, more than half of this "
            "machine's 1,024 MiB of memory" },
        { 8000, 8000, 8000 * 8000 * 3, TwoGiB / 2, "no error" },
        { 0, 10, 0, TwoGiB, "the JPEG picture is 0 × 10 pixels; a picture needs at least 1 × 1" },
        // Sides a BMP header may give, whose bytes overflow 64-bit integers.
        { 2147483647, 2147483647, 0, TwoGiB,
            "the JPEG picture is 2147483647 × 2147483647 pixels, and loading it needs 35,184,372,056,065 "
            "MiB, "
            "more than half of this machine's 2,048 MiB of memory" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + " × " + std::to_string(test.height));
        std::string reason = "no error";
        try {
            CheckPictureSize("JPEG picture", test.width, test.height, test.decoderBytes, test.memory);
        } catch (const Error& error) {
            reason = error.what();
        }
        EXPECT_EQ(reason, test.reason);
    }
}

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

// The kernel's count of a process's memory in /proc/self/status, in bytes: VmRSS
// now, VmHWM at its peak.
std::int64_t MemoryFigure(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name + ":"))
            return std::stoll(line.substr(name.size() + 1)) * 1024;
    ADD_FAILURE() << "no " << name << " in /proc/self/status";
    return 0;
}

// What the loader counts for a picture must be what loading it holds at its
// peak: read in a child process, whose peak starts at its size when it is made.
TEST_F(PictureFiles, CountsTheMemoryLoadingHoldsAtItsPeak)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP()
        << "the address sanitizer keeps freed memory resident for a while, which the peak would count";
#endif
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
            std::int64_t before = MemoryFigure("VmRSS");
            Surface picture = LoadPicture(path);
            Surface untouched = picture.clone();
            return std::to_string(MemoryFigure("VmHWM") - before);
        });
        std::int64_t measured = std::stoll(peak);
        EXPECT_NEAR(double(counted), double(measured), 0.1 * double(measured))
            << "counted " << counted / MiB << " MiB, measured " << measured / MiB << " MiB";
    }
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
    const std::vector<Case> cases {
        { "missing", [&] { return folder_ / "back.jpg"; }, "it does not exist" },
        { "a link to nothing",
            [&] {
                std::filesystem::create_symlink(folder_ / "removed.jpg", folder_ / "back.jpg");
                return folder_ / "back.jpg";
            },
            "it does not exist" },
        { "a directory", [&] { return folder_; }, "it is a directory" },
        { "beneath a file", [&] { return Write("file", jpeg) / "back.jpg"; },
            "a part of its path is not a folder" },
        { "a named pipe",
            [&] {
                std::filesystem::path path = folder_ / "back.jpg";
                EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                return path;
            },
            "it is a named pipe, not a regular file" },
        { "a character device", [] { return std::filesystem::path("/dev/zero"); },
            "it is a character device, not a regular file" },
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
    const std::filesystem::path picture = Write("elsewhere.jpg", ReadFile(JpegFolder + "baseline.jpg"));
    std::filesystem::create_symlink(picture, folder_ / "back.jpg");
    EXPECT_TRUE(SamePixels(LoadPicture(folder_ / "back.jpg"), ReadNetpbm(JpegFolder + "baseline.ppm")));
}

// Root may read any file, so as root the file is loaded by a child process that
// has become nobody.
TEST_F(PictureFiles, AnUnreadableFileIsRefused)
{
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
}
