// SPDX-License-Identifier: MIT
#include "engine/PictureLoader.h"

#include "engine/Bmp.h"
#include "engine/Error.h"
#include "engine/Exif.h"
#include "engine/GuardedArithmetic.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

namespace tamberlow {

static_assert(std::endian::native == std::endian::little,
    "JPEGs decode as B, G, R, A bytes straight into the 0xFFRRGGBB words of a surface");

namespace {

    // Enough to tell every format that the loader names apart.
    constexpr std::size_t RecogniseBytes = 512;

    enum class Format { Jpeg, Bmp };

    bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t at = 0)
    {
        return bytes.size() >= at + magic.size()
            && std::equal(magic.begin(), magic.end(), bytes.begin() + std::ptrdiff_t(at),
                [](char expected, std::uint8_t actual) { return std::uint8_t(expected) == actual; });
    }

    bool LooksLikeText(std::span<const std::uint8_t> head)
    {
        return std::all_of(head.begin(), head.end(), [](std::uint8_t byte) {
            return (byte >= 0x20 && byte != 0x7F) || byte == '\t' || byte == '\n' || byte == '\r'
                || byte == '\f';
        });
    }

    // The format of a picture by its first bytes; an Error saying what it is instead
    // when it is no JPEG or BMP.
    Format Recognise(std::span<const std::uint8_t> head)
    {
        if (StartsWith(head, "\xFF\xD8\xFF"))
            return Format::Jpeg;
        if (StartsWith(head, "BM"))
            return Format::Bmp;
        if (head.empty())
            throw Error("it is empty");
        if (head.size() < 3)
            throw Error("it is only " + std::to_string(head.size()) + (head.size() == 1 ? " byte" : " bytes")
                + " long, too short to be a picture");
        auto unsupported = [](const std::string& kind) {
            return Error("it is " + kind + ", which is not supported; only JPEG and BMP pictures are");
        };
        if (StartsWith(head, "\x89PNG\r\n\x1A\n"))
            throw unsupported("a PNG picture");
        if (StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a"))
            throw unsupported("a GIF picture");
        if (StartsWith(head, "RIFF") && StartsWith(head, "WEBP", 8))
            throw unsupported("a WebP picture");
        if (StartsWith(head, std::string_view("II*\0", 4)) || StartsWith(head, std::string_view("MM\0*", 4)))
            throw unsupported("a TIFF picture");
        // Phones save HEIF and AVIF photos, ISO media files whose brand follows "ftyp".
        if (StartsWith(head, "ftyp", 4)) {
            for (std::string_view brand : { "heic", "heix", "heim", "heis", "hevc", "mif1", "msf1" })
                if (StartsWith(head, brand, 8))
                    throw unsupported("a HEIF picture");
            if (StartsWith(head, "avif", 8) || StartsWith(head, "avis", 8))
                throw unsupported("an AVIF picture");
        }
        if (LooksLikeText(head))
            throw Error("it is text, not a picture");
        throw Error("it is not a JPEG or BMP file");
    }

    struct DecompressorDeleter {
        void operator()(void* handle) const { tjDestroy(handle); }
    };
    using Decompressor = std::unique_ptr<void, DecompressorDeleter>;

    [[noreturn]] void ThrowJpegError(tjhandle handle)
    {
        std::string message = tjGetErrorStr2(handle);
        // TurboJPEG's own messages start with the function's name, which says nothing here.
        if (message.starts_with("tj")) {
            std::size_t end = message.find("(): ");
            if (end != std::string::npos)
                message.erase(0, end + 4);
        }
        std::string quoted = " (libjpeg: \"" + message + "\")";
        if (message.find("Premature end of JPEG file") != std::string::npos)
            throw Error("the JPEG data is truncated" + quoted);
        if (message.find("Could not determine subsampling type") != std::string::npos)
            throw Error(
                "the JPEG's colour components are sampled in a pattern TurboJPEG does not read" + quoted);
        if (tjGetErrorCode(handle) == TJERR_WARNING)
            throw Error("the JPEG data is corrupt" + quoted);
        throw Error("the JPEG data cannot be decoded" + quoted);
    }

    // Every warning fails the load: libjpeg warns of truncated or corrupt data and
    // would otherwise fill in what is missing with grey.
    constexpr int DecompressFlags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;

    void Decompress(tjhandle handle, std::span<const std::uint8_t> jpeg, void* pixels, int width, int pitch,
        int height, int pixelFormat)
    {
        if (tjDecompress2(handle, jpeg.data(), jpeg.size(), static_cast<unsigned char*>(pixels), width, pitch,
                height, pixelFormat, DecompressFlags)
            != 0)
            ThrowJpegError(handle);
    }

    // As djpeg writes a CMYK JPEG as RGB. The values are those of an Adobe JPEG,
    // stored inverted, so each channel is the colour times black, rounded; in
    // integers, floor(c k / 255 + 1/2) = floor((2 c k + 255) / 510).
    std::uint8_t InkTimesBlack(unsigned ink, unsigned black)
    {
        return std::uint8_t((2 * ink * black + 255) / 510);
    }

    void DecompressCmyk(tjhandle handle, std::span<const std::uint8_t> jpeg, Surface& surface)
    {
        std::size_t rowBytes = surface.bytesPerLine();
        auto cmyk = std::make_unique_for_overwrite<std::uint8_t[]>(rowBytes * std::size_t(surface.height()));
        Decompress(handle, jpeg, cmyk.get(), surface.width(), int(rowBytes), surface.height(), TJPF_CMYK);
        for (int y = 0; y < surface.height(); ++y) {
            const std::uint8_t* in = cmyk.get() + std::size_t(y) * rowBytes;
            Pixel* out = surface.scanline(y);
            for (int x = 0; x < surface.width(); ++x, in += 4)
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

    // Stray bytes between the header's segments are harmless, yet TurboJPEG can only
    // stop at every warning or at none; so they are dropped here, and every warning
    // about the scans, where libjpeg reports corrupt entropy-coded data the same
    // way, still fails the load.
    std::vector<std::uint8_t> WithoutStrayBytes(std::span<const std::uint8_t> jpeg)
    {
        std::vector<std::uint8_t> clean;
        clean.reserve(jpeg.size());
        JpegHeaderWalk walk = WalkJpegHeader(jpeg, [&](const JpegSegment& segment) {
            clean.insert(clean.end(), segment.bytes.begin(), segment.bytes.end());
        });
        clean.insert(clean.end(), jpeg.begin() + std::ptrdiff_t(walk.scanData), jpeg.end());
        return clean;
    }

    Surface DecodeJpeg(std::span<const std::uint8_t> jpeg)
    {
        JpegHeaderWalk walk = WalkJpegHeader(jpeg, [](const JpegSegment&) {});
        if (walk.end == JpegHeaderEnd::Truncated)
            throw Error("the JPEG data is truncated: it ends inside its header");
        std::vector<std::uint8_t> clean;
        if (walk.end == JpegHeaderEnd::StartOfScan && walk.strayBytes) {
            clean = WithoutStrayBytes(jpeg);
            jpeg = clean;
        }

        // A handle per picture: it costs microseconds beside the decoding, and no
        // state of one picture's decoding can reach the next.
        Decompressor decompressor(tjInitDecompress());
        if (!decompressor)
            throw Error(std::string("the JPEG decoder cannot start: ") + tjGetErrorStr2(nullptr));
        tjhandle handle = decompressor.get();
        int width = 0;
        int height = 0;
        int subsampling = 0;
        int colourspace = 0;
        if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace)
            != 0)
            ThrowJpegError(handle);
        if (width < 1 || height < 1)
            throw Error("the JPEG data holds no picture, only tables");
        CheckPictureSize("JPEG picture", width, height);

        int orientation = ExifOrientation(jpeg);
        Surface stored = Surface::Create(width, height);
        if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK)
            DecompressCmyk(handle, jpeg, stored);
        else
            // TJPF_BGRA rather than BGRX: libjpeg-turbo promises 0xFF in the fourth
            // byte only for the formats with alpha, at the same speed.
            Decompress(
                handle, jpeg, stored.scanline(0), width, int(stored.bytesPerLine()), height, TJPF_BGRA);
        return orientation == 1 ? std::move(stored) : Oriented(stored, orientation);
    }

    std::string WithThousands(std::int64_t value)
    {
        std::string digits = std::to_string(value);
        for (auto at = std::ptrdiff_t(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(std::size_t(at), ",");
        return digits;
    }

    class OpenFile {
    public:
        explicit OpenFile(int descriptor)
            : descriptor_(descriptor)
        {
        }
        ~OpenFile() { close(descriptor_); }
        OpenFile(const OpenFile&) = delete;
        OpenFile& operator=(const OpenFile&) = delete;

        [[nodiscard]] int descriptor() const { return descriptor_; }

    private:
        int descriptor_;
    };

    std::string OpenFailure(int error)
    {
        switch (error) {
        case ENOENT:
            return "it does not exist";
        case EACCES:
            return "permission to read it is denied";
        case ENOTDIR:
            return "a part of its path is not a folder";
        default:
            return std::string("it cannot be opened: ") + std::strerror(error);
        }
    }

    std::string WhatItIs(mode_t mode)
    {
        if (S_ISFIFO(mode))
            return "a named pipe";
        if (S_ISCHR(mode))
            return "a character device";
        if (S_ISBLK(mode))
            return "a block device";
        if (S_ISSOCK(mode))
            return "a socket";
        return "a special file";
    }

    // Reads up to size bytes, fewer only at the end of the file.
    std::size_t ReadFully(int descriptor, std::uint8_t* into, std::size_t size)
    {
        std::size_t done = 0;
        while (done < size) {
            ssize_t got = read(descriptor, into + done, size - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw Error(std::string("it cannot be read: ") + std::strerror(errno));
            if (got == 0)
                break;
            done += std::size_t(got);
        }
        return done;
    }

    Surface ReadPicture(const std::filesystem::path& file)
    {
        // Non-blocking, so that opening a named pipe or a device returns at once.
        int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            throw Error(OpenFailure(errno));
        OpenFile openFile(descriptor);

        struct stat status { };
        if (fstat(descriptor, &status) != 0)
            throw Error(std::string("its status cannot be read: ") + std::strerror(errno));
        if (S_ISDIR(status.st_mode))
            throw Error("it is a directory");
        if (!S_ISREG(status.st_mode))
            throw Error("it is " + WhatItIs(status.st_mode) + ", not a regular file");
        if (status.st_size == 0)
            throw Error("it is empty");
        if (status.st_size > MaxPictureFileBytes)
            throw Error("it is " + WithThousands(status.st_size) + " bytes long, larger than the limit of "
                + WithThousands(MaxPictureFileBytes) + " bytes (512 MiB) for a picture file");

        // The first bytes say whether the rest is worth reading.
        auto size = std::size_t(status.st_size);
        auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        std::size_t read = ReadFully(descriptor, bytes.get(), std::min(size, RecogniseBytes));
        Recognise({ bytes.get(), read });
        if (read == RecogniseBytes)
            read += ReadFully(descriptor, bytes.get() + read, size - read);
        return DecodePicture({ bytes.get(), read });
    }

} // namespace

void CheckPictureSize(std::string_view kind, std::int64_t width, std::int64_t height)
{
    std::string size = std::to_string(width) + " × " + std::to_string(height) + " pixels";
    if (width < 1 || height < 1)
        throw Error("the " + std::string(kind) + " is " + size + "; a picture needs at least 1 × 1");
    if (width > MaxSurfaceSide || height > MaxSurfaceSide
        || CheckedProduct(double(width), double(height)) > double(MaxSurfacePixels))
        throw Error("the " + std::string(kind) + " is " + size + ", larger than the limit of "
            + WithThousands(MaxSurfacePixels) + " pixels and " + WithThousands(MaxSurfaceSide)
            + " on a side");
}

Surface DecodePicture(std::span<const std::uint8_t> bytes)
{
    try {
        Format format = Recognise(bytes.first(std::min(bytes.size(), RecogniseBytes)));
        return format == Format::Jpeg ? DecodeJpeg(bytes) : DecodeBmp(bytes);
    } catch (const std::bad_alloc&) {
        throw Error("there is not enough memory to hold it");
    }
}

Surface LoadPicture(const std::filesystem::path& file)
{
    try {
        return ReadPicture(file);
    } catch (const Error& error) {
        throw Error("Cannot load the picture \"" + file.string() + "\": " + error.what() + ".");
    }
}

} // namespace tamberlow
