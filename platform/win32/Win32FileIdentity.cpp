#include "FileIdentity.h"
#include "FileSystem.h"
#include "Win32Io.h"

#include <windows.h>

namespace platform {
using base::Result;

namespace {

namespace fs = std::filesystem;
using namespace Win32Io;

Result<FileIdentity> IdentityAt(const fs::path& path)
{
    const Result<std::wstring> name = LongPath(path);
    if (!name)
        return name.error();
    // Folders too, and without asking for any right on the file.
    Result<Handle> handle = Create(*name, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (!handle)
        return handle.error();
    const Result<BY_HANDLE_FILE_INFORMATION> information = InformationOf(handle->Get());
    if (!information)
        return information.error();
    return FileIdentity{information->dwVolumeSerialNumber,
                        (std::uint64_t{information->nFileIndexHigh} << 32) |
                            information->nFileIndexLow};
}

// Names as the file system compares them: regardless of letter case.
bool SameName(const fs::path& first, const fs::path& second)
{
    const std::wstring& one = first.native();
    const std::wstring& other = second.native();
    return ::CompareStringOrdinal(one.data(), static_cast<int>(one.size()), other.data(),
                                  static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

Result<FileIdentity> IdentityOf(const std::string& path)
{
    return IdentityAt(SystemPath(path));
}

bool SameFile(const std::string& first, const std::string& second)
{
    const Result<FileIdentity> one = IdentityOf(first);
    const Result<FileIdentity> other = IdentityOf(second);
    if (one || other)
        return one && other && *one == *other;
    // Neither exists yet: the same name in the same folder would make them one file.
    const fs::path a = SystemPath(first);
    const fs::path b = SystemPath(second);
    if (!SameName(a.filename(), b.filename()))
        return false;
    const Result<FileIdentity> oneFolder = IdentityAt(FolderOf(a));
    const Result<FileIdentity> otherFolder = IdentityAt(FolderOf(b));
    return oneFolder && otherFolder && *oneFolder == *otherFolder;
}

} // namespace platform
