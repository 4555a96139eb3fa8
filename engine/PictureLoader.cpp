// SPDX-License-Identifier: MIT
#include "engine/PictureLoader.h"

#include "engine/Bmp.h"
#include "engine/Jpeg.h"
#include "engine/NumberFormat.h"
#include "engine/PictureLimits.h"
#include "engine/System.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string>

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

    std::string Refused(const system::FileError& error)
    {
        using Cause = system::FileError::Cause;
        switch (error.step) {
        case system::FileError::Step::Open:
            if (error.cause == Cause::Missing)
                return "it does not exist";
            if (error.cause == Cause::Denied)
                return "permission to read it is denied";
            if (error.cause == Cause::NotAFolderOnPath)
                return "a part of its path is not a folder";
            return std::string("it cannot be opened: ") + error.what();
        case system::FileError::Step::Status:
            return std::string("its status cannot be read: ") + error.what();
        case system::FileError::Step::Read:
            break;
        }
        return std::string("it cannot be read: ") + error.what();
    }

    std::string WhatItIs(system::FileKind kind)
    {
        switch (kind) {
        case system::FileKind::NamedPipe:
            return "a named pipe";
        case system::FileKind::CharacterDevice:
            return "a character device";
        case system::FileKind::BlockDevice:
            return "a block device";
        case system::FileKind::Socket:
            return "a socket";
        default:
            return "a special file";
        }
    }

    Surface ReadOpenPicture(system::InputFile& input)
    {
        if (input.kind() == system::FileKind::Directory)
            throw Error("it is a directory");
        if (input.kind() != system::FileKind::Regular)
            throw Error("it is " + WhatItIs(input.kind()) + ", not a regular file");
        if (input.size() == 0)
            throw Error("it is empty");
        if (input.size() > MaxPictureFileBytes)
            throw Error("it is " + WithThousands(input.size()) + " bytes long, larger than the limit of "
                + WithThousands(MaxPictureFileBytes) + " bytes (512 MiB) for a picture file");

        // The first bytes say whether the rest is worth reading, and worth memory.
        auto size = std::size_t(input.size());
        std::array<std::uint8_t, RecogniseBytes> head {};
        std::size_t read = input.read(head.data(), std::min(size, head.size()));
        Recognise({ head.data(), read });
        std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
        if (!bytes)
            throw Error("there is not enough memory to read its " + WithThousands(input.size()) + " bytes");
        std::copy_n(head.begin(), read, bytes.get());
        if (read == head.size())
            read += input.read(bytes.get() + read, size - read);
        return DecodePicture({ bytes.get(), read });
    }

    Surface ReadPicture(const std::filesystem::path& file)
    {
        try {
            system::InputFile input(file);
            return ReadOpenPicture(input);
        } catch (const system::FileError& error) {
            throw Error(Refused(error));
        }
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
