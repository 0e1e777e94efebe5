#include "PosixIo.h"

#include "FileSystem.h"
#include "SystemFailure.h"

#include <array>
#include <climits>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform::PosixIo {
using base::Failure;
using base::Result;

Result<> WriteAll(int descriptor, std::span<const std::byte> data, off_t offset)
{
    while (!data.empty()) {
        const ssize_t count = ::pwrite(descriptor, data.data(), data.size(), offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return LastError();
        if (count == 0)
            return Failure::ShortWrite();
        data = data.subspan(static_cast<std::size_t>(count));
        offset += count;
    }
    return {};
}

Result<std::string> ReadAll(int descriptor, std::uint64_t limit)
{
    struct stat info = {};
    if (::fstat(descriptor, &info) != 0)
        return LastError();
    // A file that is too large already is refused without reading any of it.
    if (static_cast<std::uint64_t>(info.st_size) > limit)
        return Failure::WithSystemNumber(Failure::Reason::TooLarge, EFBIG);
    // Read straight into the text, sized for the file and a byte more, so that its end is seen
    // in the first read past it; a file that grows meanwhile makes room for itself.
    std::string content(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == content.size())
            content.resize(content.size() + 65536);
        const ssize_t count = ::pread(descriptor, content.data() + size, content.size() - size,
                                      static_cast<off_t>(size));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return LastError();
        if (count == 0) {
            content.resize(size);
            return content;
        }
        size += static_cast<std::size_t>(count);
        if (size > limit)
            return Failure::WithSystemNumber(Failure::Reason::TooLarge, EFBIG);
    }
}

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

Result<std::filesystem::path> FollowLinks(std::filesystem::path path)
{
    for (int depth = 0; depth < 40; ++depth) {
        // What cannot be looked at is no link: whatever uses the path next tells why.
        struct stat info = {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::array<char, PATH_MAX> link;
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0)
            return LastError();
        if (static_cast<std::size_t>(length) == link.size())
            return SystemFailure(ENAMETOOLONG);
        const std::filesystem::path target(
            std::string(link.data(), static_cast<std::size_t>(length)));
        path = target.is_absolute() ? target : FolderOf(path) / target;
    }
    return SystemFailure(ELOOP);
}

Result<> SyncFolder(const std::filesystem::path& path)
{
    const int descriptor = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    Result<> synced;
    if (::fsync(descriptor) != 0 && errno != EINVAL)
        synced = LastError();
    ::close(descriptor);
    return synced;
}

namespace {

// Blocks a write of that many more bytes takes, with a margin for the blocks that point at
// blocks on file systems without extents.
std::uint64_t BlocksFor(std::uint64_t bytes, std::uint64_t blockSize)
{
    const std::uint64_t blocks = (bytes + blockSize - 1) / blockSize;
    return blocks + blocks / 256 + 2;
}

} // namespace

Result<> ReserveRoom(int descriptor, std::uint64_t oldSize, std::uint64_t size)
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > limit.rlim_cur)
        return SystemFailure(EFBIG);
    if (size <= oldSize)
        return {};
    if (::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0)
        return {};
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return LastError();
    // The file system cannot reserve: its free space must hold the growth.
    struct statvfs space = {};
    if (::fstatvfs(descriptor, &space) != 0)
        return LastError();
    const std::uint64_t free = ::geteuid() == 0 ? space.f_bfree : space.f_bavail;
    if (free < BlocksFor(size - oldSize, space.f_frsize))
        return SystemFailure(ENOSPC);
    return {};
}

} // namespace platform::PosixIo

namespace platform::PosixIo {

Result<std::filesystem::path> CreateUniqueFile(const std::filesystem::path& folder,
                                               const std::string& prefix, const std::string& suffix,
                                               int& descriptor)
{
    std::string name = (folder / (prefix + "XXXXXX" + suffix)).native();
    descriptor = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (descriptor < 0)
        return LastError();
    return std::filesystem::path(name);
}

} // namespace platform::PosixIo
