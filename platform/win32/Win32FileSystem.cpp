#include "FileSystem.h"

#include <aclapi.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>
#include <windows.h>

namespace platform {
namespace {

// Other programs, the companion among them, may read and write the file while it is open.
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

Failure LastError()
{
    return Failure::System(static_cast<int>(::GetLastError()));
}

// The largest piece one ReadFile or WriteFile call takes.
DWORD Piece(std::size_t size)
{
    return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
}

Failure TooLarge()
{
    return Failure::WithSystemNumber(Failure::Reason::TooLarge, ERROR_FILE_TOO_LARGE);
}

std::optional<Failure> WriteAll(HANDLE handle, std::span<const std::byte> data)
{
    while (!data.empty()) {
        DWORD count = 0;
        if (!::WriteFile(handle, data.data(), Piece(data.size()), &count, nullptr))
            return LastError();
        if (count == 0)
            return Failure::ShortWrite();
        data = data.subspan(count);
    }
    return std::nullopt;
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

    std::optional<Failure> ReadToEnd(std::string& content) override
    {
        // Growing the text chunk by chunk costs more than the reading itself on large files.
        LARGE_INTEGER size = {};
        if (::GetFileSizeEx(handle_, &size) && size.QuadPart > 0)
            content.reserve(content.size() + static_cast<std::size_t>(size.QuadPart));
        std::array<char, 65536> chunk;
        std::uint64_t total = 0;
        for (;;) {
            DWORD count = 0;
            if (!::ReadFile(handle_, chunk.data(), static_cast<DWORD>(chunk.size()), &count,
                            nullptr))
                return LastError();
            if (count == 0)
                return std::nullopt;
            total += count;
            if (total > kMaxSettingsFileSize)
                return TooLarge();
            content.append(chunk.data(), count);
        }
    }

    std::optional<Failure> Close() override
    {
        if (::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)))
            return std::nullopt;
        return LastError();
    }

private:
    HANDLE handle_;
};

// Writes content over the file at path, as the Windows profile functions write theirs: the
// whole new content, then the end of the file at its end, then flushed to the disk.
std::optional<Failure> WriteInPlace(const std::string& path, std::string_view content)
{
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, kShareReadWrite, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    std::optional<Failure> failure = WriteAll(handle, std::as_bytes(std::span(content)));
    if (!failure && !::SetEndOfFile(handle))
        failure = LastError();
    if (!failure && !::FlushFileBuffers(handle))
        failure = LastError();
    if (!::CloseHandle(handle) && !failure)
        failure = LastError();
    return failure;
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

    std::optional<Failure> Write(std::span<const std::byte> data) override
    {
        content_.append(reinterpret_cast<const char*>(data.data()), data.size());
        return std::nullopt;
    }

    std::optional<Failure> Commit() override { return WriteInPlace(target_, content_); }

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
    std::optional<Failure> Write(std::span<const std::byte> data) override
    {
        content_.append(reinterpret_cast<const char*>(data.data()), data.size());
        return WriteAll(handle_, data);
    }

    std::optional<Failure> Commit() override
    {
        std::optional<Failure> failure;
        if (!::FlushFileBuffers(handle_))
            failure = LastError();
        if (!::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) && !failure)
            failure = LastError();
        if (!failure)
            failure = Replace();
        Discard();
        return failure;
    }

private:
    // ReplaceFileA carries the old file's attributes and security over to the new content.
    std::optional<Failure> Replace() const
    {
        if (::GetFileAttributesA(target_.c_str()) == INVALID_FILE_ATTRIBUTES)
            return Move();
        if (::ReplaceFileA(target_.c_str(), temporary_.c_str(), nullptr,
                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return std::nullopt;
        const DWORD error = ::GetLastError();
        // Without the old file, which a failed ReplaceFileA can leave gone, the new one moves in.
        if (::GetFileAttributesA(target_.c_str()) == INVALID_FILE_ATTRIBUTES)
            return Move();
        if (ReplacementRefused(error))
            return WriteInPlace(target_, content_);
        return Failure::System(static_cast<int>(error));
    }

    std::optional<Failure> Move() const
    {
        if (::MoveFileExA(temporary_.c_str(), target_.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return std::nullopt;
        return LastError();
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
std::optional<Failure> CreateTemporaryBeside(const std::string& path, std::string& temporary,
                                             HANDLE& handle)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<char, 16> digits;
        std::snprintf(digits.data(), digits.size(), "%04lx%04x",
                      static_cast<unsigned long>(::GetCurrentProcessId() & 0xFFFF),
                      static_cast<unsigned>((::GetTickCount() + ++counter) & 0xFFFF));
        temporary = path + std::string(kTemporaryMark) + digits.data() + std::string(kTemporaryEnd);
        handle = ::CreateFileA(temporary.c_str(), GENERIC_WRITE, kShareReadWrite, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return std::nullopt;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return Failure::System(static_cast<int>(error));
    }
    return Failure::System(ERROR_FILE_EXISTS);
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

    std::optional<Failure> OpenInput(const std::string& path,
                                     std::unique_ptr<InputFile>& file) override
    {
        const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, kShareReadWrite, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return LastError();
        auto input = std::make_unique<Win32InputFile>(handle);
        // A pipe or a device (CON, NUL, COM1) can wait for input or give bytes without end.
        if (::GetFileType(handle) != FILE_TYPE_DISK)
            return Failure::WithSystemNumber(Failure::Reason::NotARegularFile, ERROR_BAD_FILE_TYPE);
        LARGE_INTEGER size = {};
        if (!::GetFileSizeEx(handle, &size))
            return LastError();
        if (static_cast<std::uint64_t>(size.QuadPart) > kMaxSettingsFileSize)
            return TooLarge();
        file = std::move(input);
        return std::nullopt;
    }

    std::optional<Failure> OpenReplacement(const std::string& path,
                                           std::unique_ptr<ReplacementFile>& file) override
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
                return LastError();
            BY_HANDLE_FILE_INFORMATION information = {};
            const bool linked = ::GetFileInformationByHandle(existing, &information) &&
                                information.nNumberOfLinks > 1;
            ::CloseHandle(existing);
            // A replacement would leave the other names of the file with the old content.
            if (linked) {
                file = std::make_unique<Win32InPlaceReplacement>(path);
                return std::nullopt;
            }
        }

        RemoveStrayTemporaries(path);
        std::string temporary;
        HANDLE handle = INVALID_HANDLE_VALUE;
        if (std::optional<Failure> failure = CreateTemporaryBeside(path, temporary, handle)) {
            // A folder that refuses new files may still let the file itself be written.
            if (exists && failure->Number() == ERROR_ACCESS_DENIED) {
                file = std::make_unique<Win32InPlaceReplacement>(path);
                return std::nullopt;
            }
            return failure;
        }
        file = std::make_unique<Win32RenamedReplacement>(handle, std::move(temporary), path);
        return std::nullopt;
    }
};

} // namespace

FileSystem& SystemFiles()
{
    static Win32FileSystem files;
    return files;
}

} // namespace platform
