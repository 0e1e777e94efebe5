#include "FileIdentity.h"
#include "JournalStore.h"
#include "win32/Win32Wide.h"

#include <windows.h>

namespace platform {
namespace {

std::string::size_type NameStart(const std::string& path)
{
    const std::size_t delimiter = path.find_last_of("\\/:");
    return delimiter == std::string::npos ? 0 : delimiter + 1;
}

// Names as the file system compares them: regardless of letter case.
bool SameName(const std::string& first, const std::string& second)
{
    const std::wstring one = Widened(first);
    const std::wstring other = Widened(second);
    return ::CompareStringOrdinal(one.data(), static_cast<int>(one.size()), other.data(),
                                  static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

std::string FolderOf(const std::string& path)
{
    const std::string folder = path.substr(0, NameStart(path));
    return folder.empty() ? std::string(".") : folder;
}

} // namespace

Result<FileIdentity> IdentityOf(const std::string& path)
{
    return JournalStore::Identify(path);
}

bool SameFile(const std::string& first, const std::string& second)
{
    const Result<FileIdentity> one = IdentityOf(first);
    const Result<FileIdentity> other = IdentityOf(second);
    if (one || other)
        return one && other && *one == *other;
    // Neither exists yet: the same name in the same folder would make them one file.
    if (!SameName(first.substr(NameStart(first)), second.substr(NameStart(second))))
        return false;
    const Result<FileIdentity> oneFolder = IdentityOf(FolderOf(first));
    const Result<FileIdentity> otherFolder = IdentityOf(FolderOf(second));
    return oneFolder && otherFolder && *oneFolder == *otherFolder;
}

} // namespace platform
