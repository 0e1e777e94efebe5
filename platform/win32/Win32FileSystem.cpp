#include "FileSystem.h"
#include "SystemFailure.h"
#include "Win32Io.h"

#include <random>
#include <utility>
#include <vector>
#include <windows.h>

namespace platform {
using base::Failure;
using base::Result;

std::filesystem::path SystemPath(const std::string& text)
{
    return std::filesystem::path(Widened(text));
}

std::string PathText(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    if (std::optional<std::string> text = Narrowed(wide))
        return *std::move(text);
    // One character at a time, a pair of surrogates being one.
    std::string text;
    for (std::size_t at = 0; at < wide.size();) {
        const std::size_t length =
            IS_HIGH_SURROGATE(wide[at]) && at + 1 < wide.size() && IS_LOW_SURROGATE(wide[at + 1])
                ? 2
                : 1;
        text += Narrowed(std::wstring_view(wide).substr(at, length)).value_or("?");
        at += length;
    }
    return text;
}

std::string PathBytes(const std::filesystem::path& path)
{
    return Utf8(path.native());
}

std::filesystem::path PathFromBytes(std::string_view bytes)
{
    return std::filesystem::path(WidenedUtf8(bytes));
}

Failure SystemFailure(int number)
{
    switch (number) {
    case 0:
        return Failure::Unexpected();
    case ERROR_SHARING_VIOLATION:
        return Failure::WithSystemNumber(Failure::Reason::InUse, number);
    case ERROR_FILENAME_EXCED_RANGE:
        return Failure::WithSystemNumber(Failure::Reason::NameTooLong, number);
    case ERROR_CANCELLED:
        return Failure::WithSystemNumber(Failure::Reason::Cancelled, number);
    default:
        return Failure::WithSystemNumber(Failure::Reason::System, number);
    }
}

Failure AccessDenied()
{
    return SystemFailure(ERROR_ACCESS_DENIED);
}

Failure TooLarge()
{
    return Failure::WithSystemNumber(Failure::Reason::TooLarge, ERROR_FILE_TOO_LARGE);
}

bool FolderRefused(const Failure& failure)
{
    return failure.Number() == ERROR_ACCESS_DENIED || failure.Number() == ERROR_WRITE_PROTECT;
}

namespace {

using namespace Win32Io;
namespace fs = std::filesystem;

Failure NotARegularFile(DWORD error)
{
    return Failure::WithSystemNumber(Failure::Reason::NotARegularFile, static_cast<int>(error));
}

FileIdentity IdentityIn(const BY_HANDLE_FILE_INFORMATION& information)
{
    return {information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// The attributes that say what a file is rather than what may be done with it, which a
// replacement keeps: DB.dat, say, is often hidden and a system file. Read-only is not among them:
// such a file is not written at all.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

class Win32OpenFile final : public OpenFile
{
public:
    // path: the file's path in its long form.
    Win32OpenFile(Handle handle, std::wstring path)
        : handle_(std::move(handle)), path_(std::move(path))
    {
    }

    HANDLE Native() const { return handle_.Get(); }

    Result<FileInfo> Info() override
    {
        const Result<BY_HANDLE_FILE_INFORMATION> information = InformationOf(handle_.Get());
        if (!information)
            return information.error();
        FileInfo file;
        file.kind = (information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                        ? PathKind::Directory
                        : PathKind::File;
        file.size = (std::uint64_t{information->nFileSizeHigh} << 32) | information->nFileSizeLow;
        file.identity = IdentityIn(*information);
        file.linked = information->nNumberOfLinks > 1;
        file.readOnly = (information->dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        return file;
    }

    Result<std::string> ReadAll(std::uint64_t limit) override
    {
        return Win32Io::ReadAll(handle_.Get(), limit);
    }

    Result<> Reserve(std::uint64_t size) override
    {
        LARGE_INTEGER current = {};
        if (!::GetFileSizeEx(handle_.Get(), &current))
            return LastWin32Error();
        const auto old = static_cast<std::uint64_t>(current.QuadPart);
        return size > old ? RoomFor(FolderOf(path_).native(), size - old) : Result<>();
    }

    Result<> Overwrite(std::string_view content) override
    {
        return Win32Io::Overwrite(handle_.Get(), content);
    }

    Result<> TryLockByte(std::uint64_t offset) override
    {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        if (::LockFileEx(handle_.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                         0, &at))
            return {};
        const DWORD error = ::GetLastError();
        if (error == ERROR_LOCK_VIOLATION)
            return Failure::WithSystemNumber(Failure::Reason::Busy, static_cast<int>(error));
        return SystemFailure(static_cast<int>(error));
    }

    Result<> Close() override { return handle_.Close(); }

private:
    Handle handle_;
    std::wstring path_;
};

// --- The pending file of a replacement.

// The new content goes to a file of the target's folder with a short name of its own, whatever
// the length of the target's name. It is marked for removal from its creation until it takes the
// target's place, so that the system removes it when a save is cut off, however the process ends.
constexpr std::wstring_view kPendingPrefix = L".dbsetup-";
constexpr std::wstring_view kPendingSuffix = L".tmp";

// ReplaceFileW and the opening for a deletion that comes before it are refused for these while
// the file itself may still be written: another program holds it open without sharing its
// deletion (the companion, say), or the folder's security withholds what a replacement needs.
bool ReplacementRefused(int error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

Failure NotReplaceable(const Failure& failure)
{
    return Failure::WithSystemNumber(Failure::Reason::NotReplaceable, failure.Number());
}

class Win32PendingFile final : public PendingFile
{
public:
    // name and target in their long form; replacing: target exists and is replaced, not created.
    Win32PendingFile(Handle handle, std::wstring name, std::wstring target, bool replacing)
        : handle_(std::move(handle)), name_(std::move(name)), target_(std::move(target)),
          replacing_(replacing)
    {
    }

    // Still open, it goes with its handle: it is marked for removal.
    ~Win32PendingFile() override = default;

    HANDLE Native() const { return handle_.Get(); }

    Result<> Write(std::string_view content) override
    {
        Result<> written = RoomFor(FolderOf(name_).native(), content.size());
        if (written)
            written = Win32Io::Overwrite(handle_.Get(), content);
        return written;
    }

    Result<> Commit() override
    {
        // Closed first, and kept: ReplaceFileW opens the new file without sharing it.
        Result<> committed = RemoveWhenClosed(handle_.Get(), false);
        if (committed)
            committed = handle_.Close();
        if (committed)
            committed = replacing_ ? Replace() : Move();
        if (!committed) {
            if (handle_)
                static_cast<void>(RemoveWhenClosed(handle_.Get()));
            else
                ::DeleteFileW(name_.c_str());
        }
        return committed;
    }

private:
    // ReplaceFileW carries the old file's security over to the new content.
    Result<> Replace() const
    {
        if (::ReplaceFileW(target_.c_str(), name_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                           nullptr, nullptr))
            return {};
        const Failure failure = LastWin32Error();
        // Without the old file, which a failed ReplaceFileW can leave gone, the new one moves in.
        if (::GetFileAttributesW(target_.c_str()) == INVALID_FILE_ATTRIBUTES &&
            ::GetLastError() == ERROR_FILE_NOT_FOUND)
            return Move();
        // Both files still where they were: nothing was replaced, and the file can still be
        // written in place. So for the refusals, and for Wine's ReplaceFileW, which first moves
        // the old file to a name of its own beside it, made in a buffer of MAX_PATH characters:
        // past that it fails.
        if (ReplacementRefused(failure.Number()) ||
            ::GetFileAttributesW(name_.c_str()) != INVALID_FILE_ATTRIBUTES)
            return NotReplaceable(failure);
        return failure;
    }

    Result<> Move() const
    {
        if (::MoveFileExW(name_.c_str(), target_.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        return LastWin32Error();
    }

    Handle handle_;
    std::wstring name_;
    std::wstring target_;
    bool replacing_;
};

// A new file for the new content in folder (its long form), held without sharing and marked for
// removal; name gets its path.
Result<Handle> CreatePending(const std::wstring& folder, std::wstring& name)
{
    static std::mt19937 random(std::random_device{}());
    constexpr wchar_t kDigits[] = L"0123456789abcdef";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring digits(8, L'0');
        for (wchar_t& digit : digits)
            digit = kDigits[random() % 16];
        name =
            folder + L'\\' + std::wstring(kPendingPrefix) + digits + std::wstring(kPendingSuffix);
        Result<Handle> handle = Create(name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL);
        if (handle) {
            if (Result<> marked = RemoveWhenClosed(handle->Get()); !marked) {
                static_cast<void>(handle->Close());
                ::DeleteFileW(name.c_str());
                return marked.error();
            }
            return handle;
        }
        const int error = handle.error().Number();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return handle.error();
    }
    return SystemFailure(ERROR_FILE_EXISTS);
}

// Gives the new file the attributes of the old one that say what it is. Windows' ReplaceFileW
// keeps them too; Wine's does not.
Result<> GiveAttributes(HANDLE like, HANDLE to)
{
    const Result<BY_HANDLE_FILE_INFORMATION> information = InformationOf(like);
    if (!information)
        return information.error();
    FILE_BASIC_INFO basic = {};
    // Zero leaves the times alone.
    basic.FileAttributes = information->dwFileAttributes & kKeptAttributes;
    if (basic.FileAttributes == 0)
        return {};
    if (!::SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic))
        return LastWin32Error();
    return {};
}

bool IsFolder(const std::wstring& longPath)
{
    const DWORD attributes = ::GetFileAttributesW(longPath.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool NotFound(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_DIRECTORY;
}

// The path the system opens for the file or folder at longPath, links followed, as the user
// knows it.
Result<fs::path> FinalPath(const std::wstring& longPath)
{
    Result<Handle> handle =
        Create(longPath, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (!handle)
        return handle.error();
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle->Get(), buffer.data(),
                                                         static_cast<DWORD>(buffer.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return LastWin32Error();
        if (length < buffer.size())
            return ShortForm(std::wstring(buffer.data(), length));
        buffer.resize(length + 1);
    }
}

class Win32FileSystem final : public FileSystem
{
public:
    PathKind Probe(const fs::path& path) override
    {
        const Result<std::wstring> name = LongPath(path);
        if (!name || name->starts_with(LR"(\\.\)"))
            return PathKind::Other;
        DWORD attributes = ::GetFileAttributesW(name->c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return NotFound(::GetLastError()) ? PathKind::Missing : PathKind::Other;
        // A link is followed to what it leads to.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            Result<Handle> target =
                Create(*name, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
            if (!target)
                return NotFound(static_cast<DWORD>(target.error().Number())) ? PathKind::Missing
                                                                             : PathKind::Other;
            const Result<BY_HANDLE_FILE_INFORMATION> information = InformationOf(target->Get());
            if (!information)
                return PathKind::Other;
            attributes = information->dwFileAttributes;
        }
        if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
            return PathKind::Other;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory : PathKind::File;
    }

    Result<std::unique_ptr<OpenFile>> Open(const fs::path& path, Access access,
                                           Links links) override
    {
        const Result<std::wstring> name = LongPath(path);
        if (!name)
            return name.error();
        const DWORD rights = GENERIC_READ | (access == Access::ReadWrite ? GENERIC_WRITE : 0);
        const DWORD flags =
            FILE_ATTRIBUTE_NORMAL | (links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
        Result<Handle> handle = Create(*name, rights, kShareAll, OPEN_EXISTING, flags);
        if (!handle) {
            // A folder cannot be opened as a file; it is refused as what it is.
            if (handle.error().Number() == ERROR_ACCESS_DENIED && IsFolder(*name))
                return NotARegularFile(ERROR_ACCESS_DENIED);
            return handle.error();
        }
        // A pipe or a device (CON, NUL, COM1) can wait for input or give bytes without end.
        if (::GetFileType(handle->Get()) != FILE_TYPE_DISK)
            return NotARegularFile(ERROR_BAD_FILE_TYPE);
        const Result<BY_HANDLE_FILE_INFORMATION> information = InformationOf(handle->Get());
        if (!information)
            return information.error();
        if (links == Links::Refuse &&
            (information->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return Failure::WithSystemNumber(Failure::Reason::Link, ERROR_CANT_ACCESS_FILE);
        if ((information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return NotARegularFile(ERROR_ACCESS_DENIED);
        return std::unique_ptr<OpenFile>(
            std::make_unique<Win32OpenFile>(std::move(*handle), std::move(*name)));
    }

    Result<std::unique_ptr<PendingFile>> CreateReplacement(const fs::path& target,
                                                           OpenFile* like) override
    {
        const Result<std::wstring> name = LongPath(target);
        if (!name)
            return name.error();
        if (like != nullptr) {
            // A replacement takes the old file's name away: not while another program holds the
            // file without sharing that, nor where this user may not delete it.
            Result<Handle> deletable =
                Create(*name, DELETE, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
            if (!deletable)
                return ReplacementRefused(deletable.error().Number())
                           ? NotReplaceable(deletable.error())
                           : deletable.error();
        }
        std::wstring pendingName;
        Result<Handle> handle = CreatePending(FolderOf(*name).native(), pendingName);
        if (!handle) {
            // A folder that refuses new files may still let the file itself be written.
            if (like != nullptr && handle.error().Number() == ERROR_ACCESS_DENIED)
                return NotReplaceable(handle.error());
            return handle.error();
        }
        auto pending = std::make_unique<Win32PendingFile>(std::move(*handle), pendingName, *name,
                                                          like != nullptr);
        if (like != nullptr) {
            if (Result<> given =
                    GiveAttributes(static_cast<Win32OpenFile*>(like)->Native(), pending->Native());
                !given)
                return NotReplaceable(given.error());
        }
        return std::unique_ptr<PendingFile>(std::move(pending));
    }

    Result<std::unique_ptr<OpenFile>> CreateNew(const fs::path& path,
                                                std::string_view content) override
    {
        const Result<std::wstring> name = LongPath(path);
        if (!name)
            return name.error();
        Result<Handle> handle = Create(*name, GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (!handle)
            return handle.error();
        if (Result<> written = Win32Io::Overwrite(handle->Get(), content); !written) {
            static_cast<void>(RemoveWhenClosed(handle->Get()));
            return written.error();
        }
        return std::unique_ptr<OpenFile>(
            std::make_unique<Win32OpenFile>(std::move(*handle), std::move(*name)));
    }

    Result<> Remove(const fs::path& path, const FileIdentity& identity) override
    {
        const Result<std::wstring> name = LongPath(path);
        if (!name)
            return name.error();
        // Opened without following a link, and removed through that opening: only the file of
        // that identity can go.
        Result<Handle> handle = Create(*name, DELETE | FILE_READ_ATTRIBUTES, kShareAll,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
        if (!handle)
            return handle.error();
        const Result<BY_HANDLE_FILE_INFORMATION> information = InformationOf(handle->Get());
        if (!information)
            return information.error();
        if (IdentityIn(*information) != identity)
            return Failure::WithSystemNumber(Failure::Reason::NotTheFile, ERROR_FILE_EXISTS);
        if (Result<> removed = RemoveWhenClosed(handle->Get()); !removed)
            return removed;
        return handle->Close();
    }

    void RemovePendingFiles(const fs::path& folder) override
    {
        const Result<std::wstring> longFolder = LongPath(folder);
        if (!longFolder)
            return;
        const std::wstring pattern = *longFolder + L'\\' + std::wstring(kPendingPrefix) + L"*" +
                                     std::wstring(kPendingSuffix);
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return;
        // Named as ours, eight digits between prefix and suffix, and a plain file: another
        // program's file never is all of that. A pending file still open is marked for removal
        // and goes with its handle; one a power cut left is removed here.
        constexpr std::size_t kNameLength = kPendingPrefix.size() + 8 + kPendingSuffix.size();
        do {
            if ((found.dwFileAttributes &
                 (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                std::wstring_view(found.cFileName).size() == kNameLength)
                ::DeleteFileW((*longFolder + L'\\' + found.cFileName).c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }

    Result<fs::path> Resolve(const fs::path& path) override
    {
        const Result<std::wstring> name = LongPath(path);
        if (!name)
            return name.error();
        if (Result<fs::path> final = FinalPath(*name))
            return final;
        // Not there (yet): the folder is resolved, so that the name holds from any current
        // folder and whatever links lead to the folder later.
        const fs::path full = ShortForm(*name);
        if (const Result<std::wstring> folder = LongPath(FolderOf(full))) {
            if (Result<fs::path> final = FinalPath(*folder))
                return *final / full.filename();
        }
        return full;
    }

    Result<fs::path> MountRoot(const fs::path& path) override
    {
        const Result<std::wstring> name = LongPath(path);
        if (!name)
            return name.error();
        std::vector<wchar_t> root(name->size() + MAX_PATH);
        if (!::GetVolumePathNameW(name->c_str(), root.data(), static_cast<DWORD>(root.size())))
            return LastWin32Error();
        return ShortForm(root.data());
    }
};

} // namespace

bool ReplacementCanLeaveNoFile()
{
    return true;
}

FileSystem& SystemFiles()
{
    static Win32FileSystem files;
    return files;
}

} // namespace platform
