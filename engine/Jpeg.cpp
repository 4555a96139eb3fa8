// SPDX-License-Identifier: MIT
#include "engine/Jpeg.h"

#include "engine/Error.h"
#include "engine/Exif.h"
#include "engine/NumberFormat.h"
#include "engine/Orientation.h"
#include "engine/PictureLimits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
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
        // The file ends early: harmless only where nothing but the EOI marker is missing.
        EndOfFile,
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
        // Bytes that are no marker where a marker should be: between header
        // segments, after a scan, before a restart marker. Writers leave padding
        // and leftovers there; where they stand for lost data, the scan's own
        // decoding warns of that too.
        { JWRN_EXTRANEOUS_DATA, Meaning::Harmless },
        // A scan's data stops before its last block, the rest grey: how a restart
        // marker out of place shows, and the end of the file inside a scan.
        { JWRN_HIT_MARKER, Meaning::Damage },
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

    enum class Fault { CannotDecode, Corrupt, Truncated, TruncatedHeader, TooManyScans, OutOfMemory };

    // One picture's decoding: libjpeg's state and what its callbacks found. Its
    // callbacks leave libjpeg by a longjmp to failed, set by Guarded.
    struct JpegDecoding {
        JpegDecoding();
        ~JpegDecoding() { jpeg_destroy_decompress(&info); }
        JpegDecoding(const JpegDecoding&) = delete;
        JpegDecoding& operator=(const JpegDecoding&) = delete;

        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        jpeg_progress_mgr progress {};
        std::jmp_buf failed {};
        Fault fault = Fault::CannotDecode;
        char reason[JMSG_LENGTH_MAX] {};
        bool headerRead = false;
        bool fileEnded = false;
        // The components that a scan has carried so far.
        std::array<bool, MAX_COMPONENTS> scanned {};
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
        if (info->err->msg_code == JERR_OUT_OF_MEMORY) {
            Quote(decoding);
            Fail(decoding, Fault::OutOfMemory);
        }
        // Past the end of the file libjpeg reads an EOI marker of its own, which
        // can cut a segment short; the reason is the end of the file, already quoted.
        if (decoding.fileEnded)
            Fail(decoding, Fault::Truncated);
        Quote(decoding);
        Fail(decoding, Fault::CannotDecode);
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
            // After the end of the file, the reason is the one given for that.
            if (decoding.fileEnded)
                Fail(decoding, Fault::Truncated);
            Quote(decoding);
            Fail(decoding, Fault::Corrupt);
        case Meaning::EndOfFile:
            Quote(decoding);
            if (!decoding.headerRead)
                Fail(decoding, Fault::TruncatedHeader);
            // An arithmetic decoder reads on past the end of its data without a
            // word, so a scan cut short looks like a whole one.
            if (decoding.info.arith_code)
                Fail(decoding, Fault::Truncated);
            // A Huffman decoder that runs short warns of it (JWRN_HIT_MARKER); whether
            // every scan came is judged once the input is read.
            decoding.fileEnded = true;
            return;
        }
    }

    void WatchScans(j_common_ptr common)
    {
        auto info = reinterpret_cast<j_decompress_ptr>(common);
        JpegDecoding& decoding = DecodingOf(common);
        if (info->input_scan_number > MaxScans)
            Fail(decoding, Fault::TooManyScans);
        for (int index = 0; index < info->comps_in_scan; ++index)
            decoding.scanned[std::size_t(info->cur_comp_info[index]->component_index)] = true;
    }

    JpegDecoding::JpegDecoding()
    {
        info.err = jpeg_std_error(&errors);
        errors.error_exit = ExitOnError;
        errors.emit_message = OnMessage;
        progress.progress_monitor = WatchScans;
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

    // Whether every coefficient of every component has come, to its last bit: once
    // the file has ended early, what tells a whole picture from a cut one. libjpeg
    // keeps that count for progressive files; a sequential file has it once every
    // component has been in a scan, any scan cut short having been warned of.
    bool EverythingArrived(const JpegDecoding& decoding)
    {
        const jpeg_decompress_struct& info = decoding.info;
        for (int component = 0; component < info.num_components; ++component) {
            if (!info.progressive_mode) {
                if (!decoding.scanned[std::size_t(component)])
                    return false;
                continue;
            }
            const int* lowestBits = info.coef_bits[component];
            if (std::any_of(lowestBits, lowestBits + DCTSIZE2, [](int bit) { return bit != 0; }))
                return false;
        }
        return true;
    }

    // The kind of JPEG that libjpeg does not decode, by the error it gives for it;
    // empty for any other error.
    std::string KindNotRead(const jpeg_decompress_struct& info, const jpeg_error_mgr& errors)
    {
        int parameter = errors.msg_parm.i[0];
        switch (errors.msg_code) {
        case JERR_BAD_PRECISION:
            // 12 bits are allowed for any JPEG, 16 for lossless ones.
            if (parameter == 12 || parameter == 16)
                return "a JPEG of " + std::to_string(parameter) + "-bit samples";
            break;
        case JERR_SOF_UNSUPPORTED:
            if (parameter == 0xC3 || parameter == 0xCB)
                return "a lossless JPEG";
            if ((parameter >= 0xC5 && parameter <= 0xC7) || (parameter >= 0xCD && parameter <= 0xCF))
                return "a hierarchical JPEG";
            break;
        case JERR_UNKNOWN_MARKER:
            // DHP and EXP, which only hierarchical JPEGs hold.
            if (parameter == 0xDE || parameter == 0xDF)
                return "a hierarchical JPEG";
            break;
        case JERR_EMPTY_IMAGE:
            // A height of 0 is to be given by a DNL marker after the first scan.
            if (info.image_height == 0 && info.image_width > 0 && info.num_components > 0)
                return "a JPEG whose height is given only after its first scan (in a DNL marker)";
            break;
        case JERR_ARITH_NOTIMPL:
            return "an arithmetic-coded JPEG";
        default:
            break;
        }
        return {};
    }

    Error Refusal(const JpegDecoding& decoding)
    {
        const jpeg_decompress_struct& info = decoding.info;
        std::string quoted = std::string(" (libjpeg: \"") + decoding.reason + "\")";
        switch (decoding.fault) {
        case Fault::Corrupt:
            return Error("the JPEG data is corrupt" + quoted);
        case Fault::Truncated:
            return Error("the JPEG data is truncated" + quoted);
        case Fault::TruncatedHeader:
            return Error("the JPEG data is truncated: it ends inside its header");
        case Fault::TooManyScans:
            return Error("the JPEG data has more than " + std::to_string(MaxScans)
                + " scans, far more than any picture needs");
        case Fault::OutOfMemory:
            // Before the header is read the size is not known.
            if (!decoding.headerRead)
                return Error("there is not enough memory to decode it");
            return Error(NotEnoughMemoryFor(info.image_width, info.image_height));
        case Fault::CannotDecode:
            break;
        }
        if (std::string kind = KindNotRead(info, decoding.errors); !kind.empty())
            return Error("it is " + kind + ", which this program does not read");
        if (decoding.errors.msg_code == JERR_IMAGE_TOO_BIG)
            return Error("the JPEG picture is " + std::to_string(info.image_width) + " × "
                + std::to_string(info.image_height) + " pixels, larger than libjpeg's limit of "
                + WithThousands(JPEG_MAX_DIMENSION) + " on a side");
        if (decoding.errors.msg_code == JERR_NO_IMAGE)
            return Error("the JPEG data holds no picture, only tables");
        return Error("the JPEG data cannot be decoded" + quoted);
    }

    // What libjpeg's buffer of the whole picture's coefficients takes, which it
    // keeps for a file of several scans: a block of 64 coefficients of 16 bits for
    // every 8 x 8 samples of each component, in whole MCUs.
    std::int64_t CoefficientBufferBytes(jpeg_decompress_struct& info)
    {
        if (!jpeg_has_multiple_scans(&info))
            return 0;
        auto roundUp = [](std::int64_t value, std::int64_t step) { return (value + step - 1) / step * step; };
        std::int64_t blocks = 0;
        for (int index = 0; index < info.num_components; ++index) {
            const jpeg_component_info& component = info.comp_info[index];
            blocks += roundUp(component.width_in_blocks, component.h_samp_factor)
                * roundUp(component.height_in_blocks, component.v_samp_factor);
        }
        return blocks * std::int64_t(sizeof(JBLOCK));
    }

    // The orientation in the first Exif block among the APP1 segments libjpeg kept.
    int Orientation(const jpeg_decompress_struct& info)
    {
        for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next)
            if (marker->marker == JPEG_APP0 + 1)
                if (std::optional<int> orientation = ExifOrientation({ marker->data, marker->data_length }))
                    return *orientation;
        return 1;
    }

    // As djpeg writes a CMYK JPEG as RGB. The values are those of an Adobe JPEG,
    // stored inverted, so each channel is the colour times black, rounded; in
    // integers, floor(c k / 255 + 1/2) = floor((2 c k + 255) / 510).
    std::uint8_t InkTimesBlack(unsigned ink, unsigned black)
    {
        return std::uint8_t((2 * ink * black + 255) / 510);
    }

    void InksToPixels(const JSAMPLE* in, Pixel* out, JDIMENSION width)
    {
        for (JDIMENSION x = 0; x < width; ++x, in += 4)
            out[x]
                = Rgb(InkTimesBlack(in[0], in[3]), InkTimesBlack(in[1], in[3]), InkTimesBlack(in[2], in[3]));
    }

    // Reads every row into upright, a batch at a time; CMYK rows pass through a
    // buffer of libjpeg's own.
    void ReadPixels(jpeg_decompress_struct& info, UprightRows& upright, bool inks)
    {
        constexpr auto BatchRows = JDIMENSION(UprightRows::BatchRows);
        JDIMENSION width = info.output_width;
        JDIMENSION height = info.output_height;
        JSAMPARRAY inkRows = inks ? (*info.mem->alloc_sarray)(
                                 reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * 4, BatchRows)
                                  : nullptr;
        JSAMPROW pixelRows[BatchRows];
        while (info.output_scanline < height) {
            JDIMENSION first = info.output_scanline;
            JDIMENSION count = std::min(BatchRows, height - first);
            std::span<Pixel* const> rows = upright.Rows(int(first), int(count));
            for (JDIMENSION row = 0; row < count; ++row)
                pixelRows[row] = reinterpret_cast<JSAMPROW>(rows[row]);
            JSAMPARRAY into = inks ? inkRows : pixelRows;
            while (info.output_scanline < first + count)
                jpeg_read_scanlines(
                    &info, into + (info.output_scanline - first), first + count - info.output_scanline);
            if (inks)
                for (JDIMENSION row = 0; row < count; ++row)
                    InksToPixels(inkRows[row], rows[row], width);
            upright.PlaceRows();
        }
    }

} // namespace

Surface DecodeJpeg(std::span<const std::uint8_t> jpeg, std::int64_t physicalMemory)
{
    JpegDecoding decoding;
    jpeg_decompress_struct& info = decoding.info;
    bool headerRead = Guarded(decoding, [&] {
        jpeg_create_decompress(&info);
        info.progress = &decoding.progress;
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&info, TRUE);
    });
    if (!headerRead)
        throw Refusal(decoding);
    decoding.headerRead = true;
    CheckPictureSize("JPEG picture", info.image_width, info.image_height,
        std::int64_t(jpeg.size()) + CoefficientBufferBytes(info), physicalMemory);

    bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = inks ? JCS_CMYK : SurfaceColourSpace;
    UprightRows upright(int(info.image_width), int(info.image_height), Orientation(info));
    bool decoded = Guarded(decoding, [&] {
        jpeg_start_decompress(&info);
        // Here the scans of a multi-scan file have all been read.
        if (decoding.fileEnded && !EverythingArrived(decoding))
            Fail(decoding, Fault::Truncated);
        ReadPixels(info, upright, inks);
        jpeg_finish_decompress(&info);
    });
    if (!decoded)
        throw Refusal(decoding);
    return upright.Take();
}

} // namespace tamberlow
