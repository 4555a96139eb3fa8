// SPDX-License-Identifier: MIT
#include "engine/Error.h"
#include "engine/System.h"

#include <limits>
#include <malloc.h>
#include <string>
#include <windows.h>

namespace tamberlow::system {

namespace {

    // The system's words for error, in UTF-8, without the line end and full stop
    // it puts after them.
    std::string Words(DWORD error)
    {
        wchar_t* text = nullptr;
        DWORD length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        while (length > 0
            && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L'.'))
            --length;
        std::string words = length == 0 ? "error " + std::to_string(error)
                                        : std::filesystem::path(std::wstring(text, length)).string();
        LocalFree(text);
        return words;
    }

    FileError Refusal(FileError::Step step, DWORD error)
    {
        FileError::Cause cause = FileError::Cause::Other;
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            cause = FileError::Cause::Missing;
        else if (error == ERROR_ACCESS_DENIED)
            cause = FileError::Cause::Denied;
        return { step, cause, Words(error) };
    }

    // Whether the nearest part of file's path that exists is not a folder: Windows
    // does not find such a path, where POSIX says that a part is not a folder.
    bool BeneathAFile(const std::filesystem::path& file)
    {
        for (std::filesystem::path part = file.parent_path(); part.has_relative_path();
             part = part.parent_path()) {
            DWORD attributes = GetFileAttributesW(part.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES)
                return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        }
        return false;
    }

    HANDLE Handle(std::intptr_t handle)
    {
        return reinterpret_cast<HANDLE>(handle);
    }

} // namespace

InputFile::InputFile(const std::filesystem::path& file)
{
    // Backup semantics open a folder too, so that it is told apart from a file that
    // cannot be read. Others may read and write it meanwhile, as on POSIX.
    HANDLE handle
        = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_PATH_NOT_FOUND && BeneathAFile(file))
            throw FileError(FileError::Step::Open, FileError::Cause::NotAFolderOnPath, Words(error));
        throw Refusal(FileError::Step::Open, error);
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION information {};
        if (!GetFileInformationByHandle(handle, &information)) {
            DWORD error = GetLastError();
            CloseHandle(handle);
            throw Refusal(FileError::Step::Status, error);
        }
        kind_ = information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Directory
                                                                        : FileKind::Regular;
        size_ = std::int64_t(std::uint64_t(information.nFileSizeHigh) << 32 | information.nFileSizeLow);
        break;
    }
    case FILE_TYPE_PIPE:
        kind_ = FileKind::NamedPipe;
        break;
    case FILE_TYPE_CHAR:
        kind_ = FileKind::CharacterDevice;
        break;
    default:
        kind_ = FileKind::Other;
    }
}

InputFile::~InputFile()
{
    CloseHandle(Handle(handle_));
}

std::size_t InputFile::read(std::uint8_t* into, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // ReadFile counts in 32 bits.
        DWORD asked = DWORD(std::min<std::size_t>(size - done, std::size_t(1) << 30));
        DWORD got = 0;
        if (!ReadFile(Handle(handle_), into + done, asked, &got, nullptr))
            throw Refusal(FileError::Step::Read, GetLastError());
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::int64_t PhysicalMemoryBytes()
{
    MEMORYSTATUSEX status {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0)
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(std::min<DWORDLONG>(status.ullTotalPhys, std::numeric_limits<std::int64_t>::max()));
}

std::filesystem::path ProgramDirectory()
{
    // The path may be longer than MAX_PATH; the buffer grows until it holds it.
    std::wstring executable(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, executable.data(), DWORD(executable.size()));
        if (length == 0)
            throw Error("Cannot find the folder that holds the program: " + Words(GetLastError()) + ".");
        if (length < executable.size()) {
            executable.resize(length);
            return std::filesystem::path(executable).parent_path();
        }
        executable.resize(executable.size() * 2);
    }
}

double LocalSecondsSinceMidnight()
{
    SYSTEMTIME local {};
    GetLocalTime(&local);
    return local.wHour * 3600 + local.wMinute * 60 + local.wSecond + local.wMilliseconds * 1e-3;
}

void* AllocatePixelMemory(std::size_t bytes)
{
    // msvcrt has no aligned_alloc; a cache line suits the blit loops.
    return _aligned_malloc(bytes, 64);
}

void FreePixelMemory(void* memory)
{
    _aligned_free(memory);
}

} // namespace tamberlow::system
