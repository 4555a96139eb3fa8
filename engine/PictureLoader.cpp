// SPDX-License-Identifier: MIT
#include "engine/PictureLoader.h"

#include "engine/Bmp.h"
#include "engine/Jpeg.h"
#include "engine/PictureLimits.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tamberlow {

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
        // Whatever follows SOI, libjpeg judges it and names what is wrong.
        if (StartsWith(head, "\xFF\xD8"))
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

        // The first bytes say whether the rest is worth reading, and worth memory.
        auto size = std::size_t(status.st_size);
        std::array<std::uint8_t, RecogniseBytes> head {};
        std::size_t read = ReadFully(descriptor, head.data(), std::min(size, head.size()));
        Recognise({ head.data(), read });
        std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
        if (!bytes)
            throw Error("there is not enough memory to read its " + WithThousands(status.st_size) + " bytes");
        std::copy_n(head.begin(), read, bytes.get());
        if (read == head.size())
            read += ReadFully(descriptor, bytes.get() + read, size - read);
        return DecodePicture({ bytes.get(), read });
    }

} // namespace

Error PictureError(const std::filesystem::path& file, std::string_view reason)
{
    return Error("Cannot load the picture \"" + file.string() + "\": " + std::string(reason) + ".");
}

Surface DecodePicture(std::span<const std::uint8_t> bytes, std::int64_t physicalMemory)
{
    try {
        Format format = Recognise(bytes.first(std::min(bytes.size(), RecogniseBytes)));
#if defined(TAMBERLOW_WITHOUT_JPEG)
        if (format == Format::Jpeg)
            throw Error("it is a JPEG picture, which this build of the engine does not decode");
        return DecodeBmp(bytes, physicalMemory);
#else
        return format == Format::Jpeg ? DecodeJpeg(bytes, physicalMemory) : DecodeBmp(bytes, physicalMemory);
#endif
    } catch (const std::bad_alloc&) {
        throw Error("there is not enough memory to decode it");
    }
}

Surface LoadPicture(const std::filesystem::path& file)
{
    try {
        return ReadPicture(file);
    } catch (const Error& error) {
        throw PictureError(file, error.what());
    }
}

} // namespace tamberlow
