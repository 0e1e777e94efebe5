#include "FileIdentity.h"
#include "JournalStore.h"

#include <windows.h>

namespace platform {
namespace {

std::string::size_type NameStart(const std::string& path)
{
    const std::size_t delimiter = path.find_last_of("\\/:");
    return delimiter == std::string::npos ? 0 : delimiter + 1;
}

std::wstring Wide(const std::string& text)
{
    const int length =
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

// Names as the file system compares them: regardless of letter case.
bool SameName(const std::string& first, const std::string& second)
{
    const std::wstring one = Wide(first);
    const std::wstring other = Wide(second);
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
