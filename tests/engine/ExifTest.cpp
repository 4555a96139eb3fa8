// SPDX-License-Identifier: MIT
#include "engine/Exif.h"

#include "ExifSegments.h"
#include "JpegFiles.h"
#include "ReferencePictures.h"
#include "engine/PictureLoader.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <string>

using namespace tamberlow;
using namespace tamberlow::test;

namespace {

// The data of an APP1 segment: what follows its marker and length.
Bytes App1Data(const Bytes& segment)
{
    // The marker and the length take two bytes each. What is left starts with the six bytes of the
    // Exif signature, so byte n of the TIFF block is at 6 + n here.
    return { segment.begin() + 4, segment.end() };
}

} // namespace

TEST(Exif, OnlyAnExifBlockGivesAnOrientation)
{
    const Bytes exif = App1Data(ExifSegment(true, { TypeShort, 1, 6 }));
    const std::string xmp = "http://ns.adobe.com/xap/1.0/";
    struct Case {
        const char* name;
        Bytes app1;
        // No value means the data is not taken as an Exif block at all; 1 means it is one, but
        // gives no usable orientation.
        std::optional<int> orientation;
    };
    // The first ten bytes of exif are the signature and four bytes of TIFF header, so that block
    // ends before the offset of IFD0. The signature needs both of its zero bytes: with one missing
    // or replaced the answer is no value, not 1.
    const Case cases[] = {
        { "an Exif block", exif, 6 },
        { "an Exif block whose TIFF structure is cut short", Bytes(exif.begin(), exif.begin() + 10), 1 },
        { "the signature alone", { 'E', 'x', 'i', 'f', 0, 0 }, 1 },
        { "the signature cut short", { 'E', 'x', 'i', 'f', 0 }, std::nullopt },
        { "another signature", { 'E', 'x', 'i', 'f', 0, 'M', 'M', 0, 42 }, std::nullopt },
        { "XMP", Bytes(xmp.begin(), xmp.end()), std::nullopt },
        { "nothing", {}, std::nullopt },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ExifOrientation(test.app1), test.orientation);
    }
}

// A block that ends inside its IFD0, where the bytes after it in memory would
// complete the IFD0 with orientation 6: they are never read, so the picture
// stays as stored, whatever lies beyond.
TEST(Exif, ReadsNothingPastTheEndOfTheBlock)
{
    for (bool littleEndian : { false, true }) {
        // IFD0 of one entry, the orientation, right after the TIFF header.
        Bytes whole = App1Data(ExifSegment(littleEndian, { TypeShort, 1, 6 }, [&](Bytes& tiff) {
            // Bytes 10 to 21 are the image-width entry. Without them the orientation entry moves
            // up to take their place, right after the count in bytes 8 and 9.
            tiff.erase(tiff.begin() + 10, tiff.begin() + 22);
            // The count must follow, from 2 to 1. Its low byte comes first in little-endian order
            // and second in big-endian.
            tiff[littleEndian ? 8 : 9] = 1;
        }));
        // Unless the whole block gives 6, the cuts below would prove nothing.
        ASSERT_EQ(ExifOrientation(whole), 6);
        struct Cut {
            const char* name;
            std::size_t tiffBytes;
        };
        // The entry fills bytes 10 to 21, so a cut at 21 lacks just its last byte, which is
        // padding after the SHORT. The entry still must not count.
        const Cut cuts[] = {
            { "IFD0 at the very end", 8 },
            { "inside IFD0's count of entries", 9 },
            { "IFD0's count at the very end", 10 },
            { "inside IFD0's entry", 21 },
        };
        for (const Cut& cut : cuts) {
            SCOPED_TRACE(std::string(cut.name) + (littleEndian ? ", little-endian" : ", big-endian"));
            // The span is a view of whole, not a copy, so the bytes after the cut stay in memory
            // behind it and a read too far would find the 6.
            EXPECT_EQ(ExifOrientation(std::span(whole).first(6 + cut.tiffBytes)), 1);
        }
    }
}

TEST(Exif, TurnsPicturesUprightAsTheirExifOrientationSays)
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
                // Upright turns the reference pixels in the test's own code, so the expected
                // picture does not come from the decoder.
                EXPECT_TRUE(SamePixels(surface, Upright(stored, int(orientation))));
            }
}

TEST(Exif, AnyOtherOrientationEntryLeavesThePictureAsStored)
{
    struct Case {
        const char* name;
        OrientationEntry entry;
    };
    // Most rows carry a 6 that a careless reader would obey. 0x10006, for one, is 6 in its low 16
    // bits, and a count of 2 still has the 6 in its value.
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

TEST(Exif, ABrokenExifBlockLeavesThePictureAsStored)
{
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
    };
    // The offsets are those of the big-endian block of 38 bytes that ExifSegment builds. Bytes 4
    // to 7 are the offset of IFD0, 8 and 9 its count, 22 and 23 the orientation's tag, and 34 to
    // 37 the link to the next IFD. Setting byte 23 to 0x13 makes the tag 0x0113, which hides the
    // orientation, and setting byte 37 to 8 links IFD0 to itself, so following links without a
    // bound would never end.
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
        // ExifSegment writes the segment's length after the change, so the JPEG around the block
        // stays well formed even where the block was cut.
        Bytes exif = ExifSegment(false, { TypeShort, 1, 6 }, test.change);
        EXPECT_TRUE(SamePixels(DecodePicture(WithSegmentAfterSoi(jpeg, exif)), stored));
    }
}
