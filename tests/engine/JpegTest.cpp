// SPDX-License-Identifier: MIT
#include "InChildProcess.h"
#include "JpegFiles.h"
#include "ReferencePictures.h"
#include "engine/Error.h"
#include "engine/PictureLoader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>
#include <vector>

// jpeglib.h after the standard headers, as in the loader.
#include <jpeglib.h>
// Then the codes of its messages.
#include <jerror.h>

using namespace tamberlow;
using namespace tamberlow::test;

namespace {

// libjpeg's text for one of its messages, its parameters as printf's conversions.
std::string LibjpegText(int code)
{
    // jpeg_std_error fills in the library's table of messages, which the code indexes directly. No
    // decoder is needed for that, but the code must be one of the library's own.
    jpeg_error_mgr errors {};
    jpeg_std_error(&errors);
    return errors.jpeg_message_table[code];
}

// Whether text is what libjpeg says for message code, whatever its parameters.
bool IsLibjpegMessage(const std::string& text, int code)
{
    // Turns the message's format into a pattern: each conversion becomes ".+" and the text between
    // is escaped to match literally. A format "bad 0x%02x (%d)" would become "bad 0x.+ \(.+\)".
    // The letters of a conversion are taken greedily, so "%ux%u" gives ".+.+", which still matches
    // "8x8".
    static const std::regex Conversion("%[-0-9.]*[a-z]+");
    static const std::regex Special(R"([.^$|()\[\]{}*+?\\])");
    std::string format = LibjpegText(code);
    std::string pattern;
    // With -1 and 0 the iterator gives by turns the text before a conversion and the conversion
    // itself. The text comes first even when it is empty, which is why isConversion can start as
    // false and simply flip.
    std::sregex_token_iterator part(format.begin(), format.end(), Conversion, { -1, 0 });
    for (bool isConversion = false; part != std::sregex_token_iterator();
         ++part, isConversion = !isConversion)
        pattern += isConversion ? std::string(".+") : std::regex_replace(part->str(), Special, R"(\$&)");
    // regex_match needs the whole text to fit, so anything added before or after libjpeg's words
    // makes it fail.
    return std::regex_match(text, std::regex(pattern));
}

// Whether message is clause followed by libjpeg's text for message code, quoted.
testing::AssertionResult IsClauseWithLibjpegReason(
    const std::string& message, const std::string& clause, int code)
{
    const std::string quoteStart = clause + " (libjpeg: \"";
    // The checks of both ends come before substr, so its start lies within the message. The 2
    // taken off the length is the closing quote and parenthesis.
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
    // All that the callbacks need is in one object, which they reach through client_data, because
    // lambdas used as C function pointers can capture nothing.
    struct Decoding {
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        std::jmp_buf failed {};
        std::set<int> warnings;
    } decoding;
    decoding.info.err = jpeg_std_error(&decoding.errors);
    // libjpeg does not expect error_exit to return. The jump goes back to the setjmp below, which
    // then gives 1, so the rest of the decoding is skipped and the warnings gathered so far are
    // kept.
    decoding.errors.error_exit
        = [](j_common_ptr info) { std::longjmp(static_cast<Decoding*>(info->client_data)->failed, 1); };
    // Warnings have a negative level, trace messages 0 or more. A code that comes many times is
    // held once in the set, so the tests compare which warnings came and not how often.
    decoding.errors.emit_message = [](j_common_ptr info, int level) {
        if (level < 0)
            static_cast<Decoding*>(info->client_data)->warnings.insert(info->err->msg_code);
    };
    decoding.info.client_data = &decoding;
    jpeg_create_decompress(&decoding.info);
    if (setjmp(decoding.failed) == 0) {
        jpeg_decompress_struct& info = decoding.info;
        // The source reads jpeg's own memory, which must stay in place until decoding ends. Where
        // the data runs out libjpeg warns with JWRN_JPEG_EOF and supplies an EOI of its own, so a
        // truncated file shows up as a warning and not as an error.
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        // The output size is known only after jpeg_start_decompress. The row belongs to libjpeg's
        // image pool and is released with it, so nothing here frees it. Each pass of the loop
        // overwrites it, as the pixels themselves are not wanted.
        JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
            info.output_width * JDIMENSION(info.output_components), 1);
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, row, 1);
        // This reads on to EOI, so it brings out the warnings about what stands between the last
        // scan and the end of the file.
        jpeg_finish_decompress(&info);
    }
    // Reached both after a full decoding and after the jump from error_exit, so the decoder's
    // memory is released either way.
    jpeg_destroy_decompress(&decoding.info);
    return decoding.warnings;
}

// For failure messages only: the texts keep their printf conversions, since the set holds codes
// without parameters.
std::string WarningNames(const std::set<int>& codes)
{
    std::string names;
    for (int code : codes)
        names += (names.empty() ? "\"" : ", \"") + LibjpegText(code) + "\"";
    return names.empty() ? "none" : names;
}

// A change to one of the test JPEGs, the libjpeg message that must decide it and,
// for a refusal, the clause the message must quote it in.
struct JpegChange {
    const char* name;
    const char* file;
    std::function<void(Bytes&)> change;
    // 0 stands for a change that libjpeg must pass over without a warning.
    int code = 0;
    std::string clause = {};
};

// Reads the file anew on each call, so no change carries over into another case.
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
    // The length after the marker counts its own two bytes but not the marker's. With FF DA 00 0C
    // the length is 12, so the data starts 14 bytes after the 0xFF.
    return scan + 2 + (std::size_t(jpeg[scan + 2]) << 8 | jpeg[scan + 3]);
}

// Where the SOS marker of the second scan is.
std::size_t SecondScan(const Bytes& jpeg)
{
    std::size_t data = ScanData(jpeg);
    // The search starts after the first scan's header, or it would find the first SOS again. It
    // runs on a copy of the tail, so data is added back to get a place in the whole file. Inside
    // entropy-coded data a 0xFF is followed by a zero byte, so the pair found there is a real
    // marker.
    return data + FindMarker(Bytes(jpeg.begin() + std::ptrdiff_t(data), jpeg.end()), 0xDA);
}

// Where the first segment of Huffman tables after the first scan's data is.
std::size_t TablesAfterFirstScan(const Bytes& jpeg)
{
    std::size_t data = ScanData(jpeg);
    // Works as SecondScan does, but looks for DHT. Tables in front of the first scan are passed
    // over because the search starts at its data.
    return data + FindMarker(Bytes(jpeg.begin() + std::ptrdiff_t(data), jpeg.end()), 0xC4);
}

// Where the SOS marker of the last scan is.
std::size_t LastScan(const Bytes& jpeg)
{
    // FindMarker records the failure if there is no scan at all. With a single scan the loop finds
    // that one again and the result is the first scan.
    std::size_t scan = FindMarker(jpeg, 0xDA);
    for (std::size_t at = scan; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA)
            scan = at;
    return scan;
}

std::size_t FindText(const Bytes& jpeg, const std::string& text)
{
    auto found = std::search(jpeg.begin(), jpeg.end(), text.begin(), text.end());
    // The check does not stop the test: if the text is missing, the result is the size of the
    // file, which is no place to write to.
    EXPECT_NE(found, jpeg.end()) << "no " << text;
    return std::size_t(found - jpeg.begin());
}

// Bytes that are no marker, as writers leave them: no 0xFF among them.
Bytes StrayBytes(std::size_t count)
{
    Bytes bytes;
    // The remainder by 255 runs from 0 to 254, so 0xFF cannot come up. The bytes start 11, 48, 85,
    // and the eighth is 270 % 255 = 15.
    for (std::size_t index = 0; index < count; ++index)
        bytes.push_back(std::uint8_t((index * 37 + 11) % 255));
    return bytes;
}

void InsertBeforeEnd(Bytes& jpeg, const Bytes& bytes)
{
    // Counts on the file ending with the two bytes of EOI, with nothing after them.
    jpeg.insert(jpeg.end() - 2, bytes.begin(), bytes.end());
}

void InsertBeforeRestart(Bytes& jpeg, const Bytes& bytes)
{
    // RST0 is the first restart marker of a scan, so the bytes land at the end of the first
    // restart interval.
    jpeg.insert(jpeg.begin() + std::ptrdiff_t(FindMarker(jpeg, 0xD0)), bytes.begin(), bytes.end());
}

} // namespace

TEST(Jpeg, JpegsDecodeAsDjpegDecodesThem)
{
    for (const GoodJpeg& jpeg : GoodJpegs) {
        SCOPED_TRACE(jpeg.name);
        // Goes through the file's path, while the changed JPEGs below are decoded from memory.
        Surface surface = LoadPicture(JpegFolder + jpeg.name);
        EXPECT_TRUE(SamePixels(surface, ReadNetpbm(JpegFolder + jpeg.reference)));
    }
}

// libjpeg warns of each of these, yet every pixel is there and intact.
TEST(Jpeg, AcceptsWhatLibjpegWarnsOfBesideThePixels)
{
    const JpegChange cases[] = {
        { "JFIF revision 3.01", "baseline.jpg",
            [](Bytes& jpeg) {
                // The explicit length keeps the zero byte that ends the identifier, which a plain
                // literal would lose. The major and minor version follow it directly.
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
                // Both places give the same warning, so one code is still all that the case
                // expects.
                InsertBeforeRestart(jpeg, StrayBytes(1000));
                InsertBeforeEnd(jpeg, StrayBytes(2000));
            },
            JWRN_EXTRANEOUS_DATA },
        { "zero padding between progressive scans", "progressive.jpg",
            [](Bytes& jpeg) { jpeg.insert(jpeg.begin() + std::ptrdiff_t(SecondScan(jpeg)), 5, 0); },
            JWRN_EXTRANEOUS_DATA },
        { "stray bytes between header segments", "baseline.jpg",
            [](Bytes& jpeg) {
                // The bytes go in front of the first DQT. FF 00 among them is no marker, so the
                // search for the next one has to go on past a 0xFF.
                jpeg.insert(
                    jpeg.begin() + std::ptrdiff_t(FindMarker(jpeg, 0xDB)), { 0x00, 0x12, 0xFF, 0x00 });
            },
            JWRN_EXTRANEOUS_DATA },
        { "a restart marker after the last scan", "baseline.jpg",
            [](Bytes& jpeg) {
                // The row has no code: libjpeg is expected to say nothing of a lone RST0 here.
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
                // FF D8 looks like the start of another JPEG, but decoding ends at the EOI before
                // it, so no warning is expected.
                jpeg.insert(jpeg.end(), { 0x12, 0xFF, 0xD8, 0 });
            } },
        // Some writers leave the spectral selection of a sequential scan zero.
        { "sequential scan with zero spectral fields", "baseline.jpg",
            [](Bytes& jpeg) {
                std::size_t data = ScanData(jpeg);
                // The last three bytes of the SOS header are the start and end of the spectral
                // selection and the approximation bits. A sequential scan should have 0, 63 and 0
                // there.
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
        // First makes sure that the change has the effect the case is named for. The sets must be
        // equal, so a further warning that the change was not meant to cause fails the case too.
        EXPECT_EQ(LibjpegWarnings(jpeg), expected)
            << "libjpeg warns of " << WarningNames(LibjpegWarnings(jpeg)) << ", expected "
            << WarningNames(expected);
        // The change must leave the pixels as they were, so the unchanged file's reference serves:
        // baseline.jpg is compared with baseline.ppm. A file used here needs a .ppm reference,
        // which the greyscale one does not have.
        std::string reference = std::filesystem::path(test.file).replace_extension(".ppm").string();
        try {
            EXPECT_TRUE(SamePixels(DecodePicture(jpeg), ReadNetpbm(JpegFolder + reference)));
        } catch (const Error& error) {
            // Catching the refusal here reports its reason and lets the remaining cases run.
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(Jpeg, RefusesOnlyDamagedOrMissingPixelsWithLibjpegsReason)
{
    // The clause goes with the kind of message: JWRN_JPEG_EOF gives truncated, the other warnings
    // corrupt, and the JERR codes, at which libjpeg stops, undecodable.
    const std::string truncated = "the JPEG data is truncated";
    const std::string corrupt = "the JPEG data is corrupt";
    const std::string undecodable = "the JPEG data cannot be decoded";
    auto cutAt = [](std::function<std::size_t(const Bytes&)> where) {
        // The returned function outlives this call, so it holds its own copy of where. The place
        // is worked out on the uncut file before resize shortens it.
        return [where](Bytes& jpeg) { jpeg.resize(where(jpeg)); };
    };
    // JWRN_JPEG_EOF also stands in the accepted cases above; what differs is that pixel data is
    // missing here. In the header changes, offsets count from the marker's 0xFF: after two bytes
    // of marker and two of length, DQT has its table number at 4, and the frame header its width
    // at 7, after precision and height. A length of 1 is too short even for the length field
    // itself.
    const JpegChange cases[] = {
        { "cut inside the scan", "baseline.jpg",
            cutAt([](const Bytes& jpeg) { return ScanData(jpeg) + 200; }), JWRN_JPEG_EOF, truncated },
        { "cut inside an arithmetic-coded scan", "arithmetic.jpg",
            cutAt([](const Bytes& jpeg) { return ScanData(jpeg) + 200; }), JWRN_JPEG_EOF, truncated },
        { "cut between progressive scans", "progressive.jpg", cutAt(SecondScan), JWRN_JPEG_EOF, truncated },
        // libjpeg reads its own EOI marker past the end of the file as table data.
        { "cut inside the Huffman tables' length after the first scan", "progressive.jpg",
            cutAt([](const Bytes& jpeg) { return TablesAfterFirstScan(jpeg) + 3; }), JWRN_JPEG_EOF,
            truncated },
        { "cut inside the Huffman tables after the first scan", "progressive.jpg",
            cutAt([](const Bytes& jpeg) { return TablesAfterFirstScan(jpeg) + 10; }), JWRN_JPEG_EOF,
            truncated },
        { "cut after the marker of the Huffman tables between sequential scans", "non-interleaved.jpg",
            cutAt([](const Bytes& jpeg) { return TablesAfterFirstScan(jpeg) + 2; }), JWRN_JPEG_EOF,
            truncated },
        { "cut inside the last progressive scan", "progressive.jpg",
            cutAt([](const Bytes& jpeg) { return LastScan(jpeg) + 20; }), JWRN_JPEG_EOF, truncated },
        { "cut between sequential scans", "non-interleaved.jpg", cutAt(SecondScan), JWRN_JPEG_EOF,
            truncated },
        { "cut between arithmetic-coded progressive scans", "arithmetic-progressive.jpg", cutAt(SecondScan),
            JWRN_JPEG_EOF, truncated },
        { "corrupt entropy-coded data", "baseline.jpg",
            [](Bytes& jpeg) {
                // ScanData is worked out again on each pass, which is harmless because the bytes
                // changed lie after the header it reads.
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
                // The last byte of the SOS header holds two numbers: the high four bits tell the
                // bit position of the scan before, the low four that of this scan.
                std::uint8_t& approximation = jpeg[ScanData(jpeg) - 1];
                int low = approximation & 0xF;
                // A refining scan must go exactly one bit lower than the one before, so the high
                // half becomes low + 1: a low half of 1 gives 0x21. The header is thus valid in
                // itself, and only the earlier scan is lacking.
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
                // After SOI libjpeg looks for the next 0xFF that starts a marker, passing over the
                // words. The pair FF 4B is therefore what it stops at, as a marker it does not
                // know.
                const std::string garbage = "not a picture at all \xFF\x4B and more";
                jpeg.resize(2);
                jpeg.insert(jpeg.end(), garbage.begin(), garbage.end());
            },
            JERR_UNKNOWN_MARKER, undecodable },
    };
    for (const JpegChange& test : cases) {
        SCOPED_TRACE(test.name);
        // The code is checked through the text quoted in the message, so a refusal for another
        // reason fails even if its clause is right.
        EXPECT_TRUE(IsClauseWithLibjpegReason(DecodeError(Changed(test)), test.clause, test.code));
    }
}

// Each from the test JPEG by its frame header (a coding process, a sample
// precision or a height of 0 that libjpeg-turbo does not decode), or by the
// segment a hierarchical JPEG starts with.
TEST(Jpeg, NamesTheKindsOfJpegItDoesNotRead)
{
    auto frame = [](std::uint8_t marker, std::uint8_t precision, unsigned height) {
        return [=](Bytes& jpeg) {
            // The place is found once, before the marker is overwritten. From it the marker's code
            // is at 1, the precision at 4 and the height at 5; the width and the components stay
            // as they are.
            std::size_t at = FindMarker(jpeg, 0xC0);
            jpeg[at + 1] = marker;
            jpeg[at + 4] = precision;
            PutBigEndian16(jpeg, at + 5, height);
        };
    };
    // DHP: the size of the whole picture before its frames, 8 bits, one component.
    auto hierarchy = [](Bytes& jpeg) {
        // The length of 11 counts itself (2), the precision (1), height 23 and width 37 (2 each),
        // the number of components (1) and the three bytes of the one component. The frame that
        // follows is left unchanged, so this segment alone must decide the answer.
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
        // The whole message is compared, so these refusals must come in the program's own words,
        // without a quoted reason of libjpeg's.
        EXPECT_EQ(DecodeError(jpeg), "it is " + test.kind + ", which this program does not read");
    }
}

// The file of 505 scans, and its first 500 and 501 scans ended by EOI.
TEST(Jpeg, RefusesMoreThan500Scans)
{
    const Bytes manyScans = ReadFile(TAMBERLOW_TEST_DATA "/many-scans.jpg");
    auto firstScans = [&](int count) {
        Bytes jpeg;
        int scans = 0;
        // Cuts just before the SOS that follows the wanted scans. For 500, the 501st SOS finds
        // scans at 500, the copy is made and the loop ends because jpeg is no longer empty. By
        // then scans is 501, which the check below expects; a file with too few scans ends lower
        // and fails it.
        for (std::size_t at = 0; at + 1 < manyScans.size() && jpeg.empty(); ++at)
            if (manyScans[at] == 0xFF && manyScans[at + 1] == 0xDA && scans++ == count)
                jpeg.assign(manyScans.begin(), manyScans.begin() + std::ptrdiff_t(at));
        EXPECT_EQ(scans, count + 1) << "the file has fewer scans";
        jpeg.insert(jpeg.end(), { 0xFF, 0xD9 });
        return jpeg;
    };
    const std::string refusal = "the JPEG data has more than 500 scans, far more than any picture needs";
    // 500 and 501 are the two sides of the limit, so a limit that is off by one fails here.
    EXPECT_EQ(DecodeError(firstScans(500)), "no error");
    EXPECT_EQ(DecodeError(firstScans(501)), refusal);
    EXPECT_EQ(DecodeError(manyScans), refusal);
}

// libjpeg keeps a copy of every APP1 segment while it reads the header: here 512
// of 64 KiB each after the frame header, in a process whose address space may
// grow by 16 MiB, so that memory runs out before the header is read.
TEST(Jpeg, RunningOutOfMemoryInTheHeaderIsSaidSo)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer takes blocks of 64 KiB from address space it holds from the "
                    "start, which no limit on growth can deny";
#endif
#ifdef _WIN32
    GTEST_SKIP() << test::NoChildProcess;
#else
    constexpr std::size_t MiB = std::size_t(1) << 20;
    // The marker's two bytes and the largest length a segment can state, which includes the length
    // field: 65537 bytes. 512 of them come to about 32 MiB, twice what the address space may grow
    // by.
    Bytes segment(2 + 0xFFFF, 0);
    segment[0] = 0xFF, segment[1] = 0xE1;
    PutBigEndian16(segment, 2, 0xFFFF);
    const Bytes baseline = ReadFile(JpegFolder + "baseline.jpg");
    // The segments go in front of the first SOS, where libjpeg is still reading the header. The
    // scan and all after it follow them unchanged.
    const auto scan = baseline.begin() + std::ptrdiff_t(FindMarker(baseline, 0xDA));
    Bytes jpeg(baseline.begin(), scan);
    for (int count = 0; count < 512; ++count)
        jpeg.insert(jpeg.end(), segment.begin(), segment.end());
    jpeg.insert(jpeg.end(), scan, baseline.end());
    // jpeg is built before the fork, so the child already has it when the limit is measured and
    // the 16 MiB are left for decoding. The limit ends with the child and does not reach the other
    // tests.
    std::string reason = test::InChildProcess([&] {
        // A text here means that the limit did not take, so the child gives it back without
        // decoding. Only LimitNotApplied leads to a skip below; "no limit" reaches the last check
        // and fails it.
        if (std::string notLimited = test::LimitAddressSpaceGrowth(16 * MiB); !notLimited.empty())
            return notLimited;
        return DecodeError(jpeg);
    });
    if (reason == test::LimitNotApplied)
        GTEST_SKIP() << "this system accepts a lower address-space limit without applying it, "
                        "so running out of memory cannot be brought about here";
    EXPECT_EQ(reason, "there is not enough memory to decode it");
#endif
}
