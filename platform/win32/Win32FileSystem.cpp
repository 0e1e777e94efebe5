#include "FileSystem.h"
#include "Win32Io.h"
#include "WriteJournal.h"

#include <aclapi.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>
#include <windows.h>

namespace platform {
namespace {

using namespace Win32Io;

Failure TooLarge()
{
    return Failure::WithSystemNumber(Failure::Reason::TooLarge, ERROR_FILE_TOO_LARGE);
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

    Result<std::string> ReadToEnd() override { return ReadAll(handle_, kMaxSettingsFileSize); }

    Result<> Close() override
    {
        if (::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)))
            return {};
        return LastWin32Error();
    }

private:
    HANDLE handle_;
};

// Writes content over the file at path, as the Windows profile functions write theirs, but as
// safely as a replacement: refused before its first byte when the disk has no room for it, and
// with the old content in a journal until the new one is complete and flushed, so that a write
// that fails is undone at once and one that is cut short at the next start.
Result<> WriteInPlaceSafely(const std::string& path, std::string_view content)
{
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareReadWrite,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastWin32Error();
    const auto close = [handle](Result<> result) {
        if (!::CloseHandle(handle) && result)
            return Result<>(LastWin32Error());
        return result;
    };
    const Result<std::string> old = ReadAll(handle, kMaxSettingsFileSize);
    if (!old)
        return close(old.error());
    if (Result<> room = RoomFor(path, old->size(), content.size()); !room)
        return close(room);
    Result<std::unique_ptr<WriteJournal>> journal = WriteJournal::Begin(path, *old, content);
    if (!journal)
        return close(journal.error());
    const Result<> written = Overwrite(handle, content);
    if (!written) {
        // Undone with the old content; should that fail too, the journal stays for the next
        // start to undo the write.
        if (Overwrite(handle, *old))
            static_cast<void>((*journal)->End());
        return close(written);
    }
    // The new content is complete: a journal that cannot go now is found to have nothing to undo
    // at the next start, and goes then.
    static_cast<void>((*journal)->End());
    return close(written);
}

// ReplaceFileA is refused for these while the file itself may still be written: another program
// holds it open without sharing its deletion (the companion, say), or the folder's security
// withholds what a replacement needs.
bool ReplacementRefused(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

class Win32InPlaceReplacement final : public ReplacementFile
{
public:
    explicit Win32InPlaceReplacement(std::string target) : target_(std::move(target)) {}

    Result<> Write(std::span<const std::byte> data) override
    {
        content_.append(reinterpret_cast<const char*>(data.data()), data.size());
        return {};
    }

    Result<> Commit() override { return WriteInPlaceSafely(target_, content_); }

private:
    std::string target_;
    std::string content_;
};

class Win32RenamedReplacement final : public ReplacementFile
{
public:
    Win32RenamedReplacement(HANDLE handle, std::string temporary, std::string target)
        : handle_(handle), temporary_(std::move(temporary)), target_(std::move(target))
    {
    }

    ~Win32RenamedReplacement() override { Discard(); }

    // The content is kept as well, to be written in place should the replacement be refused.
    Result<> Write(std::span<const std::byte> data) override
    {
        content_.append(reinterpret_cast<const char*>(data.data()), data.size());
        return WriteAll(handle_, data);
    }

    Result<> Commit() override
    {
        Result<> committed;
        if (!::FlushFileBuffers(handle_))
            committed = LastWin32Error();
        if (!::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) && committed)
            committed = LastWin32Error();
        if (committed)
            committed = Replace();
        Discard();
        return committed;
    }

private:
    // ReplaceFileA carries the old file's attributes and security over to the new content.
    Result<> Replace() const
    {
        if (::GetFileAttributesA(target_.c_str()) == INVALID_FILE_ATTRIBUTES)
            return Move();
        if (::ReplaceFileA(target_.c_str(), temporary_.c_str(), nullptr,
                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return {};
        const DWORD error = ::GetLastError();
        // Without the old file, which a failed ReplaceFileA can leave gone, the new one moves in.
        if (::GetFileAttributesA(target_.c_str()) == INVALID_FILE_ATTRIBUTES)
            return Move();
        if (ReplacementRefused(error))
            return WriteInPlaceSafely(target_, content_);
        return Failure::System(static_cast<int>(error));
    }

    Result<> Move() const
    {
        if (::MoveFileExA(temporary_.c_str(), target_.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        return LastWin32Error();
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
    std::string content_;
};

// Our temporary files are named after the file they replace: "DB.dat.dbsetup-0123abcd.tmp"
// beside "DB.dat", whatever form the path takes.
constexpr std::string_view kTemporaryMark = ".dbsetup-";
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kTemporaryDigits = 8;

std::string::size_type NameStart(const std::string& path)
{
    const std::size_t delimiter = path.find_last_of("\\/:");
    return delimiter == std::string::npos ? 0 : delimiter + 1;
}

bool IsTemporaryName(std::string_view name, std::string_view target)
{
    if (name.size() !=
            target.size() + kTemporaryMark.size() + kTemporaryDigits + kTemporaryEnd.size() ||
        !name.starts_with(std::string(target) + std::string(kTemporaryMark)) ||
        !name.ends_with(kTemporaryEnd))
        return false;
    const std::string_view digits =
        name.substr(target.size() + kTemporaryMark.size(), kTemporaryDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The token's information of the given class, as the system lays it out; empty when it fails.
std::vector<BYTE> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind)
{
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<BYTE> information(size);
    if (size == 0 || !::GetTokenInformation(token, kind, information.data(), size, &size))
        information.clear();
    return information;
}

// Whether the file at path is owned by this process's user, or by the owner that files this
// process creates get (an elevated administrator's files belong to the Administrators group).
bool OwnedByUs(const std::string& path)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                nullptr, nullptr, nullptr, &security) != ERROR_SUCCESS)
        return false;
    bool ours = false;
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        const std::vector<BYTE> user = TokenInformation(token, TokenUser);
        const std::vector<BYTE> creator = TokenInformation(token, TokenOwner);
        ours = (!user.empty() &&
                ::EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) ||
               (!creator.empty() &&
                ::EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(creator.data())->Owner));
        ::CloseHandle(token);
    }
    ::LocalFree(security);
    return ours;
}

// Removes what killed saves of ours left beside path: files named as our temporary files are
// named and owned by us. Another program's files never match both.
void RemoveStrayTemporaries(const std::string& path)
{
    const std::string folder = path.substr(0, NameStart(path));
    const std::string target = path.substr(NameStart(path));
    WIN32_FIND_DATAA found;
    const HANDLE search = ::FindFirstFileA(
        (path + std::string(kTemporaryMark) + "*" + std::string(kTemporaryEnd)).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string stray = folder + found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            IsTemporaryName(found.cFileName, target) && OwnedByUs(stray))
            ::DeleteFileA(stray.c_str());
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

// Creates a file of a fresh temporary name beside path.
Result<HANDLE> CreateTemporaryBeside(const std::string& path, std::string& temporary)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<char, 16> digits;
        std::snprintf(digits.data(), digits.size(), "%04lx%04x",
                      static_cast<unsigned long>(::GetCurrentProcessId() & 0xFFFF),
                      static_cast<unsigned>((::GetTickCount() + ++counter) & 0xFFFF));
        temporary = path + std::string(kTemporaryMark) + digits.data() + std::string(kTemporaryEnd);
        const HANDLE handle = ::CreateFileA(temporary.c_str(), GENERIC_WRITE, kShareReadWrite,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return handle;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return Failure::System(static_cast<int>(error));
    }
    return Failure::System(ERROR_FILE_EXISTS);
}

Result<std::unique_ptr<ReplacementFile>> InPlace(const std::string& path)
{
    return std::unique_ptr<ReplacementFile>(std::make_unique<Win32InPlaceReplacement>(path));
}

class Win32FileSystem final : public FileSystem
{
public:
    PathKind Probe(const std::string& path) override
    {
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = ::GetLastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                       ? PathKind::Missing
                       : PathKind::Other;
        }
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory : PathKind::File;
    }

    Result<std::unique_ptr<InputFile>> OpenInput(const std::string& path) override
    {
        const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, kShareReadWrite, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            // A folder cannot be opened as a file; it is refused as what it is.
            if (::GetLastError() == ERROR_ACCESS_DENIED && Probe(path) == PathKind::Directory)
                return Failure::WithSystemNumber(Failure::Reason::NotARegularFile,
                                                 ERROR_ACCESS_DENIED);
            return LastWin32Error();
        }
        auto input = std::make_unique<Win32InputFile>(handle);
        // A pipe or a device (CON, NUL, COM1) can wait for input or give bytes without end.
        if (::GetFileType(handle) != FILE_TYPE_DISK)
            return Failure::WithSystemNumber(Failure::Reason::NotARegularFile, ERROR_BAD_FILE_TYPE);
        LARGE_INTEGER size = {};
        if (!::GetFileSizeEx(handle, &size))
            return LastWin32Error();
        if (static_cast<std::uint64_t>(size.QuadPart) > kMaxSettingsFileSize)
            return TooLarge();
        return std::unique_ptr<InputFile>(std::move(input));
    }

    Result<std::unique_ptr<ReplacementFile>> OpenReplacement(const std::string& path) override
    {
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
        if (exists) {
            // Checked here as well because writing by rename would get past the attribute.
            if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
                return Failure::System(ERROR_ACCESS_DENIED);
            // Whatever else would refuse writing the file in place (its security, a program
            // holding it without sharing) refuses the replacement too.
            const HANDLE existing =
                ::CreateFileA(path.c_str(), GENERIC_WRITE, kShareReadWrite, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
            if (existing == INVALID_HANDLE_VALUE)
                return LastWin32Error();
            BY_HANDLE_FILE_INFORMATION information = {};
            const bool linked = ::GetFileInformationByHandle(existing, &information) &&
                                information.nNumberOfLinks > 1;
            ::CloseHandle(existing);
            // A replacement would leave the other names of the file with the old content.
            if (linked)
                return InPlace(path);
        }

        RemoveStrayTemporaries(path);
        std::string temporary;
        const Result<HANDLE> handle = CreateTemporaryBeside(path, temporary);
        if (!handle) {
            // A folder that refuses new files may still let the file itself be written.
            if (exists && handle.error().Number() == ERROR_ACCESS_DENIED)
                return InPlace(path);
            return handle.error();
        }
        return std::unique_ptr<ReplacementFile>(
            std::make_unique<Win32RenamedReplacement>(*handle, std::move(temporary), path));
    }
};

} // namespace

FileSystem& SystemFiles()
{
    static Win32FileSystem files;
    return files;
}

} // namespace platform
