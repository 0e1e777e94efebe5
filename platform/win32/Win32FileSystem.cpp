#include "platform/FileSystem.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <windows.h>

namespace platform {
namespace {

// Other programs, the companion among them, may read and write the file while it is open.
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

OsError LastError()
{
    return static_cast<OsError>(::GetLastError());
}

// The largest piece one ReadFile or WriteFile call takes.
DWORD Piece(std::size_t size)
{
    return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
}

class Win32InputFile final : public InputFile
{
public:
    explicit Win32InputFile(HANDLE handle) : handle_(handle) {}
    ~Win32InputFile() override
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }

    OsError Read(std::span<std::byte> buffer) override
    {
        while (!buffer.empty()) {
            DWORD count = 0;
            if (!::ReadFile(handle_, buffer.data(), Piece(buffer.size()), &count, nullptr))
                return LastError();
            if (count == 0)
                return kEndOfFile;
            buffer = buffer.subspan(count);
        }
        return kNoError;
    }

    OsError ReadToEnd(std::string& content) override
    {
        // Growing the text chunk by chunk costs more than the reading itself on large files.
        LARGE_INTEGER size = {};
        if (::GetFileSizeEx(handle_, &size) && size.QuadPart > 0)
            content.reserve(content.size() + static_cast<std::size_t>(size.QuadPart));
        std::array<char, 65536> chunk;
        for (;;) {
            DWORD count = 0;
            if (!::ReadFile(handle_, chunk.data(), static_cast<DWORD>(chunk.size()), &count,
                            nullptr))
                return LastError();
            if (count == 0)
                return kNoError;
            content.append(chunk.data(), count);
        }
    }

    OsError Close() override
    {
        return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) ? kNoError : LastError();
    }

private:
    HANDLE handle_;
};

class Win32ReplacementFile final : public ReplacementFile
{
public:
    Win32ReplacementFile(HANDLE handle, std::string temporary, std::string target)
        : handle_(handle), temporary_(std::move(temporary)), target_(std::move(target))
    {
    }

    ~Win32ReplacementFile() override { Discard(); }

    OsError Write(std::span<const std::byte> data) override
    {
        while (!data.empty()) {
            DWORD count = 0;
            if (!::WriteFile(handle_, data.data(), Piece(data.size()), &count, nullptr))
                return LastError();
            if (count == 0)
                return kShortWrite;
            data = data.subspan(count);
        }
        return kNoError;
    }

    OsError Commit() override
    {
        OsError error = ::FlushFileBuffers(handle_) ? kNoError : LastError();
        if (error == kNoError)
            error = ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) ? kNoError
                                                                                : LastError();
        if (error == kNoError)
            error = Replace() ? kNoError : LastError();
        if (error != kNoError) {
            Discard();
            return error;
        }
        temporary_.clear();
        return kNoError;
    }

private:
    // ReplaceFileA carries the old file's attributes and security over to the new content.
    bool Replace() const
    {
        if (::GetFileAttributesA(target_.c_str()) != INVALID_FILE_ATTRIBUTES)
            return ::ReplaceFileA(target_.c_str(), temporary_.c_str(), nullptr,
                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        return ::MoveFileExA(temporary_.c_str(), target_.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }

    void Discard()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
        if (!temporary_.empty())
            ::DeleteFileA(temporary_.c_str());
        temporary_.clear();
    }

    HANDLE handle_;
    std::string temporary_;
    std::string target_;
};

// Creates a file of a fresh name beside path: the name is path itself with a suffix, so it is
// in the same folder whatever form the path takes.
OsError CreateTemporaryBeside(const std::string& path, std::string& temporary, HANDLE& handle)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<char, 32> suffix;
        std::snprintf(suffix.data(), suffix.size(), ".%08lx%04x.tmp",
                      static_cast<unsigned long>(::GetCurrentProcessId()),
                      static_cast<unsigned>((::GetTickCount() + ++counter) & 0xFFFF));
        temporary = path + suffix.data();
        handle = ::CreateFileA(temporary.c_str(), GENERIC_WRITE, kShareReadWrite, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return kNoError;
        const OsError error = LastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return error;
    }
    return ERROR_FILE_EXISTS;
}

class Win32FileSystem final : public FileSystem
{
public:
    PathKind Probe(const std::string& path) override
    {
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const OsError error = LastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                       ? PathKind::Missing
                       : PathKind::Other;
        }
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory : PathKind::File;
    }

    OsError OpenInput(const std::string& path, std::unique_ptr<InputFile>& file) override
    {
        const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, kShareReadWrite, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return LastError();
        file = std::make_unique<Win32InputFile>(handle);
        return kNoError;
    }

    OsError OpenReplacement(const std::string& path,
                            std::unique_ptr<ReplacementFile>& file) override
    {
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            // Checked here as well because writing by rename would get past the attribute.
            if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
                return ERROR_ACCESS_DENIED;
            // Whatever else would refuse writing the file in place (its security, a program
            // holding it without sharing) refuses the replacement too.
            const HANDLE existing =
                ::CreateFileA(path.c_str(), GENERIC_WRITE, kShareReadWrite, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
            if (existing == INVALID_HANDLE_VALUE)
                return LastError();
            ::CloseHandle(existing);
        }

        std::string temporary;
        HANDLE handle = INVALID_HANDLE_VALUE;
        if (OsError error = CreateTemporaryBeside(path, temporary, handle))
            return error;
        file = std::make_unique<Win32ReplacementFile>(handle, std::move(temporary), path);
        return kNoError;
    }
};

} // namespace

FileSystem& SystemFiles()
{
    static Win32FileSystem files;
    return files;
}

} // namespace platform
