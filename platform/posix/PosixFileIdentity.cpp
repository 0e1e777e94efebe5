#include "FileIdentity.h"
#include "FileSystem.h"
#include "PosixIo.h"

#include <sys/stat.h>

namespace platform {
using base::Result;

namespace {

Result<FileIdentity> IdentityAt(const std::filesystem::path& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return PosixIo::LastError();
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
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
    const std::filesystem::path a = SystemPath(first);
    const std::filesystem::path b = SystemPath(second);
    if (a.filename() != b.filename())
        return false;
    const Result<FileIdentity> oneFolder = IdentityAt(PosixIo::FolderOf(a));
    const Result<FileIdentity> otherFolder = IdentityAt(PosixIo::FolderOf(b));
    return oneFolder && otherFolder && *oneFolder == *otherFolder;
}

} // namespace platform
