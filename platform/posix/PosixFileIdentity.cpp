#include "CodePage1250.h"
#include "FileIdentity.h"
#include "PosixIo.h"

#include <sys/stat.h>

namespace platform {

Result<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat info = {};
    if (::stat(CodePage1250::ToUtf8(path).c_str(), &info) != 0)
        return PosixIo::LastError();
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

bool SameFile(const std::string& first, const std::string& second)
{
    const Result<FileIdentity> one = IdentityOf(first);
    const Result<FileIdentity> other = IdentityOf(second);
    if (one || other)
        return one && other && *one == *other;
    // Neither exists yet: the same name in the same folder would make them one file.
    if (PosixIo::NameOf(first) != PosixIo::NameOf(second))
        return false;
    const Result<FileIdentity> oneFolder = IdentityOf(PosixIo::FolderOf(first));
    const Result<FileIdentity> otherFolder = IdentityOf(PosixIo::FolderOf(second));
    return oneFolder && otherFolder && *oneFolder == *otherFolder;
}

} // namespace platform
