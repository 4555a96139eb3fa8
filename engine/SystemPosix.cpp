// SPDX-License-Identifier: MIT
#include "engine/Error.h"
#include "engine/System.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tamberlow::system {

namespace {

    // Answers the engine's system calls on POSIX: reading files, memory size, the program's
    // folder, the time of day and pixel buffers. An InputFile owns one descriptor from
    // construction to destruction, and its failures become FileErrors here, from an errno value
    // the caller passes in. Pixel memory may come from either of two allocators, but both kinds
    // are released the same way.
    FileError Refusal(FileError::Step step, int error)
    {
        FileError::Cause cause = FileError::Cause::Other;
        if (error == ENOENT)
            cause = FileError::Cause::Missing;
        else if (error == EACCES)
            cause = FileError::Cause::Denied;
        else if (error == ENOTDIR)
            cause = FileError::Cause::NotAFolderOnPath;
        return { step, cause, std::strerror(error) };
    }

    FileKind KindOf(mode_t mode)
    {
        if (S_ISREG(mode))
            return FileKind::Regular;
        if (S_ISDIR(mode))
            return FileKind::Directory;
        if (S_ISFIFO(mode))
            return FileKind::NamedPipe;
        if (S_ISCHR(mode))
            return FileKind::CharacterDevice;
        if (S_ISBLK(mode))
            return FileKind::BlockDevice;
        if (S_ISSOCK(mode))
            return FileKind::Socket;
        return FileKind::Other;
    }

} // namespace

InputFile::InputFile(const std::filesystem::path& file)
{
    // Non-blocking, so that opening a named pipe or a device returns at once.
    int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        throw Refusal(FileError::Step::Open, errno);
    handle_ = descriptor;
    struct stat status { };
    // Asking the descriptor, not the path, describes the very file that was opened, even if the
    // path is replaced meanwhile.
    if (fstat(descriptor, &status) != 0) {
        // Saved first, because close may overwrite errno. The destructor does not run when a
        // constructor throws, so the descriptor is closed here.
        int error = errno;
        close(descriptor);
        throw Refusal(FileError::Step::Status, error);
    }
    kind_ = KindOf(status.st_mode);
    size_ = status.st_size;
}

InputFile::~InputFile()
{
    close(int(handle_));
}

// One system read may return less than asked, so this loops: if 60 of 100 bytes arrive, the next
// pass asks for 40 at into + 60. A result below size therefore means the end of the file.
std::size_t InputFile::read(std::uint8_t* into, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = ::read(int(handle_), into + done, size - done);
        // A signal interrupted the call before any data arrived; nothing is lost by asking again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Refusal(FileError::Step::Read, errno);
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return done;
}

std::int64_t PhysicalMemoryBytes()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for a value it cannot tell.
    if (pages <= 0 || pageSize <= 0)
        return std::numeric_limits<std::int64_t>::max();
    // Widened first, since long may have 32 bits: 1,048,576 pages of 4096 bytes make 4 GiB.
    return std::int64_t(pages) * pageSize;
}

std::filesystem::path ProgramDirectory()
{
    std::error_code error;
    // The error_code form does not throw on a failed lookup, so the failure can be reported as the
    // engine's own Error.
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw Error("Cannot find the folder that holds the program: " + error.message() + ".");
    return executable.parent_path();
}

double LocalSecondsSinceMidnight()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    // For example, 13:30:15.25 gives 46800 + 1800 + 15 + 0.25 = 48615.25.
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + double(now.tv_nsec) * 1e-9;
}

// Large pictures get 2 MiB pages where the kernel offers them: faulting a fresh
// buffer of a camera photo in 4 KiB at a time costs a good part of decoding it.
void* AllocatePixelMemory(std::size_t bytes)
{
    constexpr std::size_t HugePage = std::size_t(2) << 20;
    if (bytes < HugePage)
        return std::malloc(bytes);
    // Rounding up below would wrap round to a small size.
    if (bytes > std::numeric_limits<std::size_t>::max() - HugePage)
        return nullptr;
    // Whole huge pages, as aligned_alloc may require a multiple of the alignment: 3 MiB becomes 4
    // MiB.
    bytes = (bytes + HugePage - 1) / HugePage * HugePage;
    void* memory = std::aligned_alloc(HugePage, bytes);
    // Only a hint: if the kernel declines, the memory still works with ordinary pages, so the
    // result is not checked.
    if (memory)
        madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

void FreePixelMemory(void* memory)
{
    // free accepts memory from both malloc and aligned_alloc, and ignores null.
    std::free(memory);
}

} // namespace tamberlow::system
