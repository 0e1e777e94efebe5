#include "SystemFailure.h"
#include "VirtualStore.h"
#include "Win32Io.h"

#include <windows.h>
// The shell's headers build on windows.h.
#include <knownfolders.h>
#include <shlobj.h>

namespace platform {
using base::Result;

namespace {

// The folder's path; nothing where this Windows has no such folder (Program Files (x86) on a
// 32-bit Windows).
std::optional<std::wstring> KnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::wstring> folder;
    if (SUCCEEDED(result))
        folder = path;
    ::CoTaskMemFree(path);
    return folder;
}

bool SameInAnyCase(std::wstring_view first, std::wstring_view second)
{
    return ::CompareStringOrdinal(first.data(), static_cast<int>(first.size()), second.data(),
                                  static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

// Whether path lies inside folder, at any depth.
bool Inside(std::wstring_view path, std::wstring_view folder)
{
    while (folder.ends_with(L'\\'))
        folder.remove_suffix(1);
    return !folder.empty() && path.size() > folder.size() + 1 && path[folder.size()] == L'\\' &&
           SameInAnyCase(path.substr(0, folder.size()), folder);
}

// The folders whose writes Windows virtualised.
bool Virtualised(std::wstring_view path)
{
    for (const KNOWNFOLDERID* id : {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86,
                                    &FOLDERID_Windows, &FOLDERID_ProgramData}) {
        const std::optional<std::wstring> folder = KnownFolder(*id);
        if (folder && Inside(path, *folder))
            return true;
    }
    return false;
}

bool HasDrive(std::wstring_view path)
{
    return path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
}

} // namespace

Result<std::optional<std::string>> VirtualStoreCopy(const std::string& path)
{
    const Result<std::wstring> full = FullPath(Widened(path));
    if (!full)
        return full.error();
    if (!HasDrive(*full) || !Virtualised(*full))
        return std::optional<std::string>();
    const std::optional<std::wstring> local = KnownFolder(FOLDERID_LocalAppData);
    if (!local)
        return SystemFailure(ERROR_PATH_NOT_FOUND);

    // "C:\Program Files\Firma\DB.ini" has its copy in "<local>\VirtualStore\Program Files\...".
    const std::wstring copy = *local + L"\\VirtualStore" + full->substr(2);
    const Result<std::wstring> longCopy = Win32Io::LongPath(copy);
    if (!longCopy)
        return longCopy.error();
    const DWORD attributes = ::GetFileAttributesW(longCopy->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::optional<std::string>();
        return SystemFailure(static_cast<int>(error));
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::optional<std::string>();
    std::optional<std::string> narrow = Narrowed(copy);
    if (!narrow)
        return SystemFailure(ERROR_NO_UNICODE_TRANSLATION);
    return narrow;
}

} // namespace platform
