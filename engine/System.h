// SPDX-License-Identifier: MIT
#pragma once

// The engine's one way to the operating system. SystemPosix.cpp answers on Linux
// and the other POSIX systems, SystemWin32.cpp on Windows; the build picks one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tamberlow::system {

// What stands at a path that was opened.
enum class FileKind { Regular, Directory, NamedPipe, CharacterDevice, BlockDevice, Socket, Other };

// A refusal by the system, with the cases a reader tells apart and the system's
// own words for it ("Permission denied").
class FileError : public std::runtime_error {
public:
    enum class Cause { Missing, Denied, NotAFolderOnPath, Other };
    // What was being done when the system refused.
    enum class Step { Open, Status, Read };

    FileError(Step step, Cause cause, const std::string& text)
        : std::runtime_error(text)
        , step(step)
        , cause(cause)
    {
    }
    Step step;
    Cause cause;
};

// A file opened to be read in binary, byte for byte. Opening never waits on a pipe
// or a device, and a path names any file whatever its characters (on Windows, as
// UTF-16). Throws FileError.
class InputFile {
public:
    explicit InputFile(const std::filesystem::path& file);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    [[nodiscard]] FileKind kind() const { return kind_; }
    // Its length in bytes: meaningful for a regular file.
    [[nodiscard]] std::int64_t size() const { return size_; }
    // Reads up to size bytes into into, fewer only at the end of the file.
    [[nodiscard]] std::size_t read(std::uint8_t* into, std::size_t size);

private:
    std::intptr_t handle_;
    FileKind kind_ = FileKind::Other;
    std::int64_t size_ = 0;
};

// The machine's physical memory in bytes, as the system reports it; the largest
// int64_t when it says nothing.
[[nodiscard]] std::int64_t PhysicalMemoryBytes();

// The folder that holds the running executable (on Linux with symbolic links
// resolved, so that a link to the program finds the folder of the program
// itself). Throws Error when the system cannot say.
[[nodiscard]] std::filesystem::path ProgramDirectory();

// The local time of day in seconds since midnight, to the millisecond or finer.
[[nodiscard]] double LocalSecondsSinceMidnight();

// Memory for bytes of pixels, or null when there is not enough; given back with
// FreePixelMemory alone.
[[nodiscard]] void* AllocatePixelMemory(std::size_t bytes);
void FreePixelMemory(void* memory);

} // namespace tamberlow::system
