// SPDX-License-Identifier: MIT
#include "engine/Jpeg.h"

#include "engine/Error.h"
#include "engine/Exif.h"
#include "engine/PictureLoader.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>

// jpeglib.h needs FILE and size_t declared first, jerror.h the version it gives.
#include <jpeglib.h>
// Then the codes of its messages.
#include <jerror.h>

namespace tamberlow {

namespace {

    // Progressive JPEGs have ten scans or so. A file of thousands of tiny scans
    // would keep the decoder busy for minutes, redrawing the picture each time.
    constexpr int MaxScans = 500;

    // libjpeg writes each pixel as the four bytes of the surface's 0xFFRRGGBB word
    // in this machine's byte order. Only the formats with alpha promise 0xFF in
    // the fourth byte.
    constexpr J_COLOR_SPACE SurfaceColourSpace
        = std::endian::native == std::endian::big ? JCS_EXT_ARGB : JCS_EXT_BGRA;

    // What a libjpeg warning says about the pixels.
    enum class Meaning {
        // About something beside the pixels, which are all there and intact.
        Harmless,
        // Entropy-coded data that cannot be right: pixels are wrong or lost.
        Damage,
        // A scan's data stops before its last block; the rest would be grey.
        MissingData,
        // The file ends early: harmless only where nothing but the EOI marker can be missing.
        EndOfFile,
        // Bytes that are no marker where a marker should be: harmless between header
        // segments or as zero padding after a scan, damage where a scan's data runs on.
        StrayBytes,
    };

    struct WarningRule {
        int code;
        Meaning meaning;
    };

    // Every warning libjpeg-turbo gives while decoding, by one rule: a picture is
    // refused only when its pixels are damaged or missing. A code not listed
    // counts as damage.
    constexpr WarningRule WarningRules[] = {
        // Read as YCbCr (or YCCK for four components), as every viewer does.
        { JWRN_ADOBE_XFORM, Meaning::Harmless },
        { JWRN_ARITH_BAD_CODE, Meaning::Damage },
        // A progressive scan refines bits that were never sent, or sends them again.
        { JWRN_BOGUS_PROGRESSION, Meaning::Damage },
        { JWRN_EXTRANEOUS_DATA, Meaning::StrayBytes },
        // Also how a restart marker out of place inside a scan shows: the scan stops there.
        { JWRN_HIT_MARKER, Meaning::MissingData },
        { JWRN_HUFF_BAD_CODE, Meaning::Damage },
        // A JFIF revision above 1.x; the pixels are coded as ever.
        { JWRN_JFIF_MAJOR, Meaning::Harmless },
        { JWRN_JPEG_EOF, Meaning::EndOfFile },
        // A restart marker other than the next: the blocks in between are lost.
        { JWRN_MUST_RESYNC, Meaning::Damage },
        // A sequential scan whose spectral fields are not 0, 63, 0, 0, which libjpeg
        // ignores; some writers leave them all zero.
        { JWRN_NOT_SEQUENTIAL, Meaning::Harmless },
        // More rows read than the picture has: never asked for here.
        { JWRN_TOO_MUCH_DATA, Meaning::Damage },
        // Colour metadata, read only on request, which this program never makes.
        { JWRN_BOGUS_ICC, Meaning::Harmless },
    };

    Meaning MeaningOf(int code)
    {
        const WarningRule* rule = std::find_if(std::begin(WarningRules), std::end(WarningRules),
            [&](const WarningRule& candidate) { return candidate.code == code; });
        return rule == std::end(WarningRules) ? Meaning::Damage : rule->meaning;
    }

    enum class Fault { CannotDecode, Corrupt, Truncated, TooManyScans, OutOfMemory };

    // One picture's decoding: libjpeg's state and what its callbacks found. Its
    // callbacks leave libjpeg by a longjmp to failed, set by Guarded.
    struct JpegDecoding {
        explicit JpegDecoding(std::span<const std::uint8_t> bytes);
        ~JpegDecoding() { jpeg_destroy_decompress(&info); }
        JpegDecoding(const JpegDecoding&) = delete;
        JpegDecoding& operator=(const JpegDecoding&) = delete;

        std::span<const std::uint8_t> jpeg;
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        jpeg_progress_mgr progress {};
        std::jmp_buf failed {};
        Fault fault = Fault::CannotDecode;
        char reason[JMSG_LENGTH_MAX] {};
        bool headerRead = false;
        bool fileEnded = false;
    };

    JpegDecoding& DecodingOf(j_common_ptr info)
    {
        return *static_cast<JpegDecoding*>(info->client_data);
    }

    // Keeps libjpeg's text for the message it is giving.
    void Quote(JpegDecoding& decoding)
    {
        (*decoding.errors.format_message)(reinterpret_cast<j_common_ptr>(&decoding.info), decoding.reason);
    }

    [[noreturn]] void Fail(JpegDecoding& decoding, Fault fault)
    {
        decoding.fault = fault;
        std::longjmp(decoding.failed, 1);
    }

    void ExitOnError(j_common_ptr info)
    {
        JpegDecoding& decoding = DecodingOf(info);
        Quote(decoding);
        Fail(decoding, info->err->msg_code == JERR_OUT_OF_MEMORY ? Fault::OutOfMemory : Fault::CannotDecode);
    }

    // Whether the bytes libjpeg has just skipped are all zero. Its source then
    // stands at the marker that follows them.
    bool SkippedBytesAreZero(const JpegDecoding& decoding)
    {
        auto count = std::size_t(unsigned(decoding.errors.msg_parm.i[0]));
        auto start = reinterpret_cast<std::uintptr_t>(decoding.jpeg.data());
        auto at = reinterpret_cast<std::uintptr_t>(decoding.info.src->next_input_byte);
        if (at < start || at - start > decoding.jpeg.size() || at - start < count)
            return false;
        auto end = decoding.jpeg.begin() + std::ptrdiff_t(at - start);
        return std::all_of(end - std::ptrdiff_t(count), end, [](std::uint8_t byte) { return byte == 0; });
    }

    void OnMessage(j_common_ptr info, int level)
    {
        // Levels 0 and up are traces; -1 is a warning.
        if (level >= 0)
            return;
        JpegDecoding& decoding = DecodingOf(info);
        switch (MeaningOf(info->err->msg_code)) {
        case Meaning::Harmless:
            return;
        case Meaning::Damage:
            break;
        case Meaning::MissingData:
            // After the end of the file, the reason is the one given for that.
            if (decoding.fileEnded)
                Fail(decoding, Fault::Truncated);
            break;
        case Meaning::EndOfFile:
            // Only a single Huffman-coded scan shows where its data runs short;
            // libjpeg then warns that data is missing. Elsewhere scans may be lost
            // without a word, so the end of the file itself is taken as truncation.
            Quote(decoding);
            if (!decoding.headerRead || decoding.info.arith_code || jpeg_has_multiple_scans(&decoding.info))
                Fail(decoding, Fault::Truncated);
            decoding.fileEnded = true;
            return;
        case Meaning::StrayBytes:
            if (!decoding.headerRead || SkippedBytesAreZero(decoding))
                return;
            break;
        }
        Quote(decoding);
        Fail(decoding, Fault::Corrupt);
    }

    void CountScans(j_common_ptr info)
    {
        if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxScans)
            Fail(DecodingOf(info), Fault::TooManyScans);
    }

    JpegDecoding::JpegDecoding(std::span<const std::uint8_t> bytes)
        : jpeg(bytes)
    {
        info.err = jpeg_std_error(&errors);
        errors.error_exit = ExitOnError;
        errors.emit_message = OnMessage;
        progress.progress_monitor = CountScans;
        info.client_data = this;
    }

    // Runs step, which calls libjpeg, and says whether it ran to its end. An error
    // or a refused warning jumps back here from inside libjpeg, so step must hold
    // nothing with a destructor: a longjmp past one is undefined.
    template<class Step> [[nodiscard]] bool Guarded(JpegDecoding& decoding, const Step& step)
    {
        if (setjmp(decoding.failed) != 0)
            return false;
        step();
        return true;
    }

    Error Refusal(const JpegDecoding& decoding)
    {
        std::string quoted = std::string(" (libjpeg: \"") + decoding.reason + "\")";
        switch (decoding.fault) {
        case Fault::Corrupt:
            return Error("the JPEG data is corrupt" + quoted);
        case Fault::Truncated:
            return Error("the JPEG data is truncated" + quoted);
        case Fault::TooManyScans:
            return Error("the JPEG data has more than " + std::to_string(MaxScans)
                + " scans, far more than any picture needs");
        case Fault::OutOfMemory:
            // Before the header is read the size is not known.
            if (!decoding.headerRead)
                return Error("there is not enough memory to decode it");
            return Error(NotEnoughMemoryFor(decoding.info.image_width, decoding.info.image_height));
        case Fault::CannotDecode:
            break;
        }
        return Error("the JPEG data cannot be decoded" + quoted);
    }

    // Straight into the surface's rows, as many as libjpeg gives at a time.
    void ReadRows(jpeg_decompress_struct& info, Surface& surface)
    {
        constexpr JDIMENSION RowsAtOnce = 16;
        JSAMPROW rows[RowsAtOnce];
        while (info.output_scanline < info.output_height) {
            JDIMENSION first = info.output_scanline;
            JDIMENSION count = std::min(RowsAtOnce, info.output_height - first);
            for (JDIMENSION row = 0; row < count; ++row)
                rows[row] = reinterpret_cast<JSAMPROW>(surface.scanline(int(first + row)));
            jpeg_read_scanlines(&info, rows, count);
        }
    }

    // As djpeg writes a CMYK JPEG as RGB. The values are those of an Adobe JPEG,
    // stored inverted, so each channel is the colour times black, rounded; in
    // integers, floor(c k / 255 + 1/2) = floor((2 c k + 255) / 510).
    std::uint8_t InkTimesBlack(unsigned ink, unsigned black)
    {
        return std::uint8_t((2 * ink * black + 255) / 510);
    }

    // CMYK and YCCK come out of libjpeg as CMYK, a row at a time, for converting.
    void ReadInkRows(jpeg_decompress_struct& info, Surface& surface)
    {
        JSAMPARRAY ink = (*info.mem->alloc_sarray)(
            reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1);
        while (info.output_scanline < info.output_height) {
            Pixel* out = surface.scanline(int(info.output_scanline));
            jpeg_read_scanlines(&info, ink, 1);
            const JSAMPLE* in = ink[0];
            for (JDIMENSION x = 0; x < info.output_width; ++x, in += 4)
                out[x] = Rgb(
                    InkTimesBlack(in[0], in[3]), InkTimesBlack(in[1], in[3]), InkTimesBlack(in[2], in[3]));
        }
    }

    // The picture turned upright from the way its Exif orientation says it is
    // stored: each output pixel walks the source from an origin by fixed steps.
    Surface Oriented(const Surface& stored, int orientation)
    {
        std::ptrdiff_t width = stored.width();
        std::ptrdiff_t height = stored.height();
        std::ptrdiff_t last = (height - 1) * width;
        struct Walk {
            std::ptrdiff_t origin, stepX, stepY;
        };
        const Walk walks[] = {
            { 0, 1, width }, // 1: upright
            { width - 1, -1, width }, // 2: mirrored left to right
            { last + width - 1, -1, -width }, // 3: turned half round
            { last, 1, -width }, // 4: mirrored top to bottom
            { 0, width, 1 }, // 5: transposed
            { last, -width, 1 }, // 6: to be turned a quarter clockwise
            { last + width - 1, -width, -1 }, // 7: transversed
            { width - 1, width, -1 }, // 8: to be turned a quarter anticlockwise
        };
        Walk walk = walks[orientation - 1];
        bool swapsSides = orientation >= 5;
        Surface upright = Surface::Create(int(swapsSides ? height : width), int(swapsSides ? width : height));
        const Pixel* source = stored.scanline(0);
        for (int y = 0; y < upright.height(); ++y) {
            const Pixel* in = source + walk.origin + y * walk.stepY;
            Pixel* out = upright.scanline(y);
            for (int x = 0; x < upright.width(); ++x, in += walk.stepX)
                out[x] = *in;
        }
        return upright;
    }

} // namespace

Surface DecodeJpeg(std::span<const std::uint8_t> jpeg)
{
    JpegHeaderEnd headerEnd = WalkJpegHeader(jpeg, [](const JpegSegment&) {});
    if (headerEnd == JpegHeaderEnd::Truncated)
        throw Error("the JPEG data is truncated: it ends inside its header");
    if (headerEnd == JpegHeaderEnd::EndOfImage)
        throw Error("the JPEG data holds no picture, only tables");

    JpegDecoding decoding(jpeg);
    jpeg_decompress_struct& info = decoding.info;
    bool headerRead = Guarded(decoding, [&] {
        jpeg_create_decompress(&info);
        info.progress = &decoding.progress;
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
    });
    if (!headerRead)
        throw Refusal(decoding);
    decoding.headerRead = true;
    CheckPictureSize("JPEG picture", info.image_width, info.image_height);

    bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = inks ? JCS_CMYK : SurfaceColourSpace;
    Surface stored = Surface::Create(int(info.image_width), int(info.image_height));
    bool decoded = Guarded(decoding, [&] {
        jpeg_start_decompress(&info);
        if (inks)
            ReadInkRows(info, stored);
        else
            ReadRows(info, stored);
        jpeg_finish_decompress(&info);
    });
    if (!decoded)
        throw Refusal(decoding);

    int orientation = ExifOrientation(jpeg);
    return orientation == 1 ? std::move(stored) : Oriented(stored, orientation);
}

} // namespace tamberlow
