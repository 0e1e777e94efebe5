#include "SystemFailure.h"
#include "Win32Io.h"
#include "WriteAccess.h"

#include <aclapi.h>
#include <array>
#include <windows.h>

namespace platform {
using base::Failure;
using base::Result;

namespace {

// How the generic rights map onto a file's and a folder's own.
GENERIC_MAPPING FileMapping()
{
    return {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
}

// The process's token in the form AccessCheck takes, closed with the object.
class IdentificationToken
{
public:
    IdentificationToken()
    {
        HANDLE process = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &process))
            return;
        if (!::DuplicateToken(process, SecurityIdentification, &token_))
            token_ = nullptr;
        ::CloseHandle(process);
    }
    ~IdentificationToken()
    {
        if (token_ != nullptr)
            ::CloseHandle(token_);
    }
    IdentificationToken(const IdentificationToken&) = delete;
    IdentificationToken& operator=(const IdentificationToken&) = delete;

    HANDLE Handle() const { return token_; }

private:
    HANDLE token_ = nullptr;
};

// Whether the security of the file or folder at path (its long form) grants this process the rights
// wanted, as opening it would find. Nothing is opened for writing: the security is read, and
// checked against the process's token.
Result<bool> SecurityGrants(const std::wstring& path, DWORD wanted)
{
    PSECURITY_DESCRIPTOR security = nullptr;
    const DWORD error =
        ::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                    DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION,
                                nullptr, nullptr, nullptr, nullptr, &security);
    // Reading the security needs READ_CONTROL, which a write asks for as well (it is part of
    // FILE_GENERIC_WRITE): whoever may not read it may not write the file either.
    if (error == ERROR_ACCESS_DENIED)
        return false;
    if (error != ERROR_SUCCESS)
        return SystemFailure(static_cast<int>(error));

    const IdentificationToken token;
    if (token.Handle() == nullptr) {
        const Failure failure = LastWin32Error();
        ::LocalFree(security);
        return failure;
    }
    GENERIC_MAPPING mapping = FileMapping();
    ::MapGenericMask(&wanted, &mapping);
    // Room for the privileges a check may use; a write uses none.
    alignas(PRIVILEGE_SET) std::array<BYTE, 256> privileges;
    DWORD privilegesSize = privileges.size();
    DWORD granted = 0;
    BOOL allowed = FALSE;
    const BOOL checked = ::AccessCheck(security, token.Handle(), wanted, &mapping,
                                       reinterpret_cast<PRIVILEGE_SET*>(privileges.data()),
                                       &privilegesSize, &granted, &allowed);
    const Failure failure = LastWin32Error();
    ::LocalFree(security);
    if (!checked)
        return failure;
    return allowed != FALSE;
}

WriteAccess::Answer Granted(bool allowed)
{
    return allowed ? WriteAccess::Answer::Allowed : WriteAccess::Answer::Denied;
}

bool NotFound(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

Result<WriteAccess> ForExistingFile(const std::wstring& path, DWORD attributes, WriteAccess access)
{
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Failure::WithSystemNumber(Failure::Reason::NotARegularFile, ERROR_BAD_FILE_TYPE);
    access.fileExists = true;
    // The attribute refuses administrators too, and is no part of the file's security.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        access.answer = WriteAccess::Answer::ReadOnly;
        return access;
    }
    const Result<bool> granted = SecurityGrants(path, FILE_GENERIC_WRITE);
    if (!granted)
        return granted.error();
    access.answer = Granted(*granted);
    return access;
}

// A folder's read-only attribute is left alone: Windows does not refuse new files for it.
// folder: its long form.
Result<WriteAccess> ForMissingFile(const std::wstring& folder, WriteAccess access)
{
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (NotFound(error))
            access.answer = WriteAccess::Answer::FolderMissing;
        else if (error == ERROR_ACCESS_DENIED)
            access.answer = WriteAccess::Answer::Denied;
        else
            return SystemFailure(static_cast<int>(error));
        return access;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        access.answer = WriteAccess::Answer::FolderMissing;
        return access;
    }
    const Result<bool> granted = SecurityGrants(folder, FILE_ADD_FILE);
    if (!granted)
        return granted.error();
    access.answer = Granted(*granted);
    return access;
}

} // namespace

Result<WriteAccess> WriteAccessTo(const std::string& path)
{
    const Result<std::wstring> full = FullPath(Widened(path));
    if (!full)
        return full.error();
    const std::filesystem::path folder = Win32Io::FolderOf(*full);
    WriteAccess access;
    // The path came in the code page; only the current folder, put in front of a relative path,
    // could hold what it cannot.
    const std::optional<std::string> folderName = Narrowed(folder.native());
    if (!folderName)
        return SystemFailure(ERROR_NO_UNICODE_TRANSLATION);
    access.folder = *folderName;
    const Result<std::wstring> file = Win32Io::LongPath(*full);
    const Result<std::wstring> longFolder = Win32Io::LongPath(folder);
    if (!file || !longFolder)
        return !file ? file.error() : longFolder.error();

    const DWORD attributes = ::GetFileAttributesW(file->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return ForExistingFile(*file, attributes, std::move(access));
    const DWORD error = ::GetLastError();
    if (NotFound(error))
        return ForMissingFile(*longFolder, std::move(access));
    // A folder on the way that this user may not pass.
    if (error == ERROR_ACCESS_DENIED) {
        access.answer = WriteAccess::Answer::Denied;
        return access;
    }
    return SystemFailure(static_cast<int>(error));
}

} // namespace platform
