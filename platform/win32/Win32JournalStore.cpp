#include "FileSystem.h"
#include "JournalStore.h"
#include "Win32Io.h"
#include "win32/Win32Wide.h"

#include <random>
#include <shlobj.h>
#include <utility>
#include <windows.h>

// The journals live in the user's own folders, whose names the code page may not hold: they are
// named with the system's UTF-16 and kept here as UTF-8. The files they put back are named as
// dbsetup names every file, in the code page.
namespace platform::JournalStore {
namespace {

using namespace Win32Io;

constexpr std::wstring_view kSuffix = L".journal";
constexpr std::wstring_view kUnfinished = L".unfinished";
// A journal holds a settings file's old content and little else.
constexpr std::uint64_t kMaxJournalSize = kMaxSettingsFileSize + 65536;

Result<> MakeFolder(const std::wstring& folder)
{
    for (std::size_t slash = folder.find(L'\\', 3);; slash = folder.find(L'\\', slash + 1)) {
        const std::wstring part = folder.substr(0, slash);
        if (!::CreateDirectoryW(part.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return LastWin32Error();
        if (slash == std::wstring::npos)
            return {};
    }
}

std::wstring RandomName()
{
    static std::mt19937_64 random(std::random_device{}());
    return std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(random());
}

// Held by opening it without sharing: another process cannot open it until the handle closes,
// which the system does when this process ends, however it ends.
class Win32HeldFile final : public HeldFile
{
public:
    explicit Win32HeldFile(HANDLE handle) : handle_(handle) {}
    ~Win32HeldFile() override
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }

    Result<> Remove() override
    {
        FILE_DISPOSITION_INFO disposition = {};
        disposition.DeleteFile = TRUE;
        Result<> removed;
        if (!::SetFileInformationByHandle(handle_, FileDispositionInfo, &disposition,
                                          sizeof disposition))
            removed = LastWin32Error();
        ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
        return removed;
    }

private:
    HANDLE handle_;
};

// Gives the open file the name of a journal, which it has only once it is whole.
Result<> Rename(HANDLE handle, const std::wstring& path)
{
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + path.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    std::copy(path.begin(), path.end(), rename->FileName);
    if (!::SetFileInformationByHandle(handle, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())))
        return LastWin32Error();
    return {};
}

} // namespace

// This user's local application data folder, which roaming profiles leave on the machine, and
// the user's temporary folder for when there is none or it cannot take a journal.
std::vector<std::string> Folders()
{
    std::vector<std::string> folders;
    PWSTR local = nullptr;
    if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local) == S_OK)
        folders.push_back(Utf8(std::wstring(local) + L"\\dbsetup\\journal"));
    ::CoTaskMemFree(local);
    wchar_t temporary[MAX_PATH + 1] = {};
    if (const DWORD length = ::GetTempPathW(MAX_PATH + 1, temporary); length > 0)
        folders.push_back(Utf8(std::wstring(temporary, length) + L"dbsetup-journal"));
    return folders;
}

Result<std::unique_ptr<HeldFile>> CreateIn(const std::string& folder, std::string_view bytes)
{
    const std::wstring wideFolder = WidenedUtf8(folder);
    if (Result<> made = MakeFolder(wideFolder); !made)
        return made.error();
    const std::wstring name = wideFolder + L"\\" + RandomName();
    const std::wstring unfinished = name + std::wstring(kUnfinished);
    const HANDLE handle = ::CreateFileW(unfinished.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                        0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastWin32Error();
    auto file = std::make_unique<Win32HeldFile>(handle);
    Result<> done = Overwrite(handle, bytes);
    if (done)
        done = Rename(handle, name + std::wstring(kSuffix));
    if (!done) {
        static_cast<void>(file->Remove());
        return done.error();
    }
    return std::unique_ptr<HeldFile>(std::move(file));
}

std::vector<std::string> ListIn(const std::string& folder)
{
    std::vector<std::string> journals;
    WIN32_FIND_DATAW found;
    const std::wstring wideFolder = WidenedUtf8(folder);
    const HANDLE search = ::FindFirstFileW((wideFolder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return journals;
    do {
        const std::wstring name = found.cFileName;
        const std::wstring path = wideFolder + L"\\" + name;
        if (name.ends_with(kSuffix))
            journals.push_back(Utf8(path));
        // Unfinished journals of processes that ended before naming them; one that is still
        // being written is held, and cannot be deleted.
        else if (name.ends_with(kUnfinished))
            ::DeleteFileW(path.c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return journals;
}

Result<Held> Hold(const std::string& path)
{
    const HANDLE handle = ::CreateFileW(WidenedUtf8(path).c_str(), GENERIC_READ | DELETE, 0,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_SHARING_VIOLATION
                   ? Failure::WithSystemNumber(Failure::Reason::Busy, static_cast<int>(error))
                   : Failure::System(static_cast<int>(error));
    }
    auto file = std::make_unique<Win32HeldFile>(handle);
    Result<std::string> bytes = ReadAll(handle, kMaxJournalSize);
    if (!bytes)
        return bytes.error();
    return Held{std::move(file), std::move(*bytes)};
}

Result<FileIdentity> Identify(const std::string& path)
{
    const HANDLE handle =
        ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastWin32Error();
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool known = ::GetFileInformationByHandle(handle, &information);
    const Failure failure = LastWin32Error();
    ::CloseHandle(handle);
    if (!known)
        return failure;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) |
                            information.nFileIndexLow};
}

Result<std::string> Absolute(const std::string& path)
{
    const DWORD length = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return LastWin32Error();
    std::string absolute(length, '\0');
    const DWORD written = ::GetFullPathNameA(path.c_str(), length, absolute.data(), nullptr);
    if (written == 0 || written >= length)
        return LastWin32Error();
    absolute.resize(written);
    return absolute;
}

Result<> WriteInPlace(const std::string& target, std::string_view content)
{
    const HANDLE handle = ::CreateFileA(target.c_str(), GENERIC_WRITE, kShareReadWrite, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastWin32Error();
    Result<> written = Overwrite(handle, content);
    if (!::CloseHandle(handle) && written)
        written = LastWin32Error();
    return written;
}

std::string AsText(const std::string& path)
{
    return path;
}

} // namespace platform::JournalStore
