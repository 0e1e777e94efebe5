#include "FileSystem.h"
#include "JournalStore.h"
#include "SystemFailure.h"
#include "Win32Io.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>
#include <windows.h>
// The shell's and the security's headers build on windows.h.
#include <aclapi.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

// The journals live in the user's own folders, whose names the code page may not hold: they are
// named with the system's UTF-16.
namespace platform::JournalStore {
using base::Failure;
using base::Result;

namespace {

using namespace Win32Io;
namespace fs = std::filesystem;

constexpr std::wstring_view kSuffix = L".journal";
constexpr std::wstring_view kUnfinished = L".unfinished";
// A journal holds the old and the new content of three settings files, and little else.
constexpr std::uint64_t kMaxJournalSize = 6 * 64 * 1024 * 1024 + 65536;

// A journal file is held by opening it for writing while sharing only its reading and deletion:
// another holder, who asks for writing too, is refused until the handle closes, which the system
// does when this process ends, however it ends; one that only reads it (Peek) is let in.
constexpr DWORD kHolding = GENERIC_READ | GENERIC_WRITE | DELETE;
constexpr DWORD kHeldSharing = FILE_SHARE_READ | FILE_SHARE_DELETE;

// The rights that would let someone else change what a folder holds.
constexpr DWORD kChangingRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                  DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

std::wstring RandomName()
{
    static std::mt19937_64 random(std::random_device{}());
    return std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(random());
}

// The token's information of the given class, as the system lays it out; empty when it fails.
std::vector<BYTE> TokenInformation(TOKEN_INFORMATION_CLASS kind)
{
    std::vector<BYTE> information;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return information;
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    information.resize(size);
    if (size == 0 || !::GetTokenInformation(token, kind, information.data(), size, &size))
        information.clear();
    ::CloseHandle(token);
    return information;
}

// This process's user, and the owner that the files it creates get (an elevated administrator's
// belong to the Administrators group).
struct Us
{
    std::vector<BYTE> user = TokenInformation(TokenUser);
    std::vector<BYTE> owner = TokenInformation(TokenOwner);

    PSID User() const
    {
        return user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    }
    PSID Owner() const
    {
        return owner.empty() ? nullptr : reinterpret_cast<const TOKEN_OWNER*>(owner.data())->Owner;
    }
    bool Is(PSID sid) const
    {
        return (User() != nullptr && ::EqualSid(sid, User())) ||
               (Owner() != nullptr && ::EqualSid(sid, Owner()));
    }
};

// Who besides this user may have a say over a private folder: the system itself and the
// administrators, who can take any folder anyway.
bool Trusted(PSID sid, const Us& us)
{
    return us.Is(sid) || ::IsWellKnownSid(sid, WinLocalSystemSid) ||
           ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
           ::IsWellKnownSid(sid, WinCreatorOwnerRightsSid);
}

// Whether no one but us and those trusted may change what the folder holds.
bool OnlyTrustedMayChange(const ACL& acl, const Us& us)
{
    for (DWORD index = 0; index < acl.AceCount; ++index) {
        void* entry = nullptr;
        if (!::GetAce(const_cast<ACL*>(&acl), index, &entry))
            return false;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // An entry only for what the folder will hold says nothing about the folder itself.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & kChangingRights) != 0 &&
            !Trusted(const_cast<DWORD*>(&allowed->SidStart), us))
            return false;
    }
    return true;
}

// The security a private folder is made with: only this user, the system and the
// administrators, for the folder and everything in it, nothing inherited from above.
class PrivateSecurity
{
public:
    PrivateSecurity()
    {
        const Us us;
        wchar_t* user = nullptr;
        if (us.User() == nullptr || !::ConvertSidToStringSidW(us.User(), &user))
            return;
        const std::wstring text =
            L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + std::wstring(user) + L")";
        ::LocalFree(user);
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                                    &descriptor_, nullptr))
            descriptor_ = nullptr;
        attributes_ = {sizeof attributes_, descriptor_, FALSE};
    }
    ~PrivateSecurity()
    {
        if (descriptor_ != nullptr)
            ::LocalFree(descriptor_);
    }
    PrivateSecurity(const PrivateSecurity&) = delete;
    PrivateSecurity& operator=(const PrivateSecurity&) = delete;

    SECURITY_ATTRIBUTES* Attributes() { return descriptor_ != nullptr ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_ = {};
};

// Held by the handle: Remove() removes the file while it is still held.
class Win32HeldFile final : public HeldFile
{
public:
    explicit Win32HeldFile(Handle handle) : handle_(std::move(handle)) {}

    Result<> Remove() override
    {
        Result<> removed = RemoveWhenClosed(handle_.Get());
        if (Result<> closed = handle_.Close(); removed && !closed)
            removed = closed;
        return removed;
    }

private:
    Handle handle_;
};

// Opens a file of a journal folder without following a link; anything but a regular file (a
// folder, a link, a device) is refused.
Result<Handle> OpenEntry(const fs::path& path, DWORD access, DWORD sharing)
{
    const Result<std::wstring> name = LongPath(path);
    if (!name)
        return name.error();
    Result<Handle> handle =
        Create(*name, access, sharing, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    if (!handle)
        return handle.error();
    const Result<BY_HANDLE_FILE_INFORMATION> information = InformationOf(handle->Get());
    if (::GetFileType(handle->Get()) != FILE_TYPE_DISK || !information ||
        (information->dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return Failure::WithSystemNumber(Failure::Reason::NotARegularFile, ERROR_BAD_FILE_TYPE);
    return handle;
}

// An unfinished journal of a process that ended before naming it goes; one that is still being
// written is held, and stays.
void RemoveUnfinished(const fs::path& path)
{
    if (Result<Handle> handle = OpenEntry(path, kHolding, kHeldSharing))
        static_cast<void>(RemoveWhenClosed(handle->Get()));
}

// The user's own temporary folder (per user on Windows) and the journal folder in it.
std::optional<fs::path> TemporaryFolder()
{
    wchar_t temporary[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temporary);
    if (length == 0 || length > MAX_PATH)
        return std::nullopt;
    return fs::path(std::wstring(temporary, length)) / L"dbsetup-journal";
}

bool Missing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

Result<> MoveEntry(const fs::path& from, const fs::path& to)
{
    const Result<std::wstring> source = LongPath(from);
    const Result<std::wstring> target = LongPath(to);
    if (!source || !target)
        return !source ? source.error() : target.error();
    if (!::MoveFileExW(source->c_str(), target->c_str(), MOVEFILE_WRITE_THROUGH))
        return LastWin32Error();
    return {};
}

// Gives the open file another name, through its handle, so that it stays the file the handle
// removes (Wine removes by the name a file had when it was opened otherwise).
Result<> Rename(HANDLE handle, const fs::path& to)
{
    const Result<std::wstring> target = LongPath(to);
    if (!target)
        return target.error();
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + target->size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target->size() * sizeof(wchar_t));
    std::copy(target->begin(), target->end(), rename->FileName);
    if (!::SetFileInformationByHandle(handle, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())))
        return LastWin32Error();
    return {};
}

} // namespace

std::optional<fs::path> StateFolder()
{
    // The local application data, which roaming profiles leave on the machine.
    PWSTR local = nullptr;
    std::optional<fs::path> folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &local)))
        folder = fs::path(local) / L"dbsetup";
    ::CoTaskMemFree(local);
    return folder;
}

std::vector<fs::path> TemporaryFolders()
{
    const std::optional<fs::path> folder = TemporaryFolder();
    if (folder && IsPrivateFolder(*folder))
        return {*folder};
    return {};
}

Result<fs::path> NewTemporaryFolder()
{
    const std::optional<fs::path> folder = TemporaryFolder();
    if (!folder)
        return SystemFailure(ERROR_PATH_NOT_FOUND);
    if (Result<> made = MakePrivateFolder(*folder); !made)
        return made.error();
    return *folder;
}

Result<> MakePrivateFolder(const fs::path& folder)
{
    // The folders that are missing, from the deepest up.
    std::vector<fs::path> missing;
    for (fs::path at = folder; at.has_relative_path(); at = at.parent_path()) {
        const Result<std::wstring> name = LongPath(at);
        if (!name)
            return name.error();
        if (::GetFileAttributesW(name->c_str()) != INVALID_FILE_ATTRIBUTES)
            break;
        if (!Missing(::GetLastError()))
            return LastWin32Error();
        missing.push_back(at);
    }
    PrivateSecurity security;
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        const Result<std::wstring> name = LongPath(*at);
        if (!name)
            return name.error();
        if (!::CreateDirectoryW(name->c_str(), security.Attributes()) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
            return LastWin32Error();
    }
    if (!IsPrivateFolder(folder))
        return SystemFailure(ERROR_ACCESS_DENIED);
    return {};
}

bool IsPrivateFolder(const fs::path& folder)
{
    const Result<std::wstring> name = LongPath(folder);
    if (!name)
        return false;
    const DWORD attributes = ::GetFileAttributesW(name->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;
    PSID owner = nullptr;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (::GetNamedSecurityInfoW(name->c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                nullptr, &acl, nullptr, &security) != ERROR_SUCCESS)
        return false;
    const Us us;
    // No access control list at all lets everyone do everything.
    const bool ours =
        owner != nullptr && us.Is(owner) && acl != nullptr && OnlyTrustedMayChange(*acl, us);
    ::LocalFree(security);
    return ours;
}

Result<std::unique_ptr<HeldFile>> CreateIn(const fs::path& folder, std::string_view bytes)
{
    const std::wstring name = RandomName();
    const fs::path unfinished = folder / (name + std::wstring(kUnfinished));
    const Result<std::wstring> longName = LongPath(unfinished);
    const Result<std::wstring> longFolder = LongPath(folder);
    if (!longName || !longFolder)
        return !longName ? longName.error() : longFolder.error();
    Result<Handle> handle =
        Create(*longName, kHolding, kHeldSharing, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (!handle)
        return handle.error();
    // Named as a journal only once it is whole and on the disk.
    Result<> done = RoomFor(*longFolder, bytes.size());
    if (done)
        done = Win32Io::Overwrite(handle->Get(), bytes);
    if (done)
        done = Rename(handle->Get(), folder / (name + std::wstring(kSuffix)));
    if (!done) {
        static_cast<void>(RemoveWhenClosed(handle->Get()));
        return done.error();
    }
    return std::unique_ptr<HeldFile>(std::make_unique<Win32HeldFile>(std::move(*handle)));
}

std::vector<fs::path> ListIn(const fs::path& folder)
{
    std::vector<fs::path> journals;
    const Result<std::wstring> name = LongPath(folder);
    if (!name || !IsPrivateFolder(folder))
        return journals;
    WIN32_FIND_DATAW found;
    // Listing opens none of the entries.
    const HANDLE search = ::FindFirstFileExW((*name + L"\\*").c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return journals;
    do {
        const std::wstring_view entry = found.cFileName;
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                       FILE_ATTRIBUTE_DEVICE)) != 0)
            continue;
        if (entry.ends_with(kSuffix))
            journals.push_back(folder / entry);
        else if (entry.ends_with(kUnfinished))
            RemoveUnfinished(folder / entry);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return journals;
}

Result<Held> Hold(const fs::path& path)
{
    Result<Handle> handle = OpenEntry(path, kHolding, kHeldSharing);
    if (!handle) {
        if (handle.error().Number() == ERROR_SHARING_VIOLATION)
            return Failure::WithSystemNumber(Failure::Reason::Busy, ERROR_SHARING_VIOLATION);
        return handle.error();
    }
    Result<std::string> bytes = ReadAll(handle->Get(), kMaxJournalSize);
    if (!bytes)
        return bytes.error();
    return Held{std::make_unique<Win32HeldFile>(std::move(*handle)), std::move(*bytes)};
}

Result<std::string> Peek(const fs::path& path)
{
    Result<Handle> handle = OpenEntry(path, GENERIC_READ, kShareAll);
    if (!handle)
        return handle.error();
    return ReadAll(handle->Get(), kMaxJournalSize);
}

Result<fs::path> MoveTo(const fs::path& path, const fs::path& folder, const std::string& name)
{
    const fs::path moved = folder / SystemPath(name);
    if (Result<> done = MoveEntry(path, moved); !done)
        return done.error();
    return moved;
}

} // namespace platform::JournalStore
