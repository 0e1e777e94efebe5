#include "platform/CodePage1250.h"
#include "platform/FileSystem.h"

#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// Everything up to and including the last slash; empty for a name in the current directory.
std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Writes go to the file a symbolic link points to, so that replacing the file keeps the link.
// A link that points nowhere yet gives the path where the file will be created.
OsError FollowLinks(std::string& path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info = {};
        if (::lstat(path.c_str(), &info) != 0)
            return errno == ENOENT ? kNoError : errno;
        if (!S_ISLNK(info.st_mode))
            return kNoError;
        std::array<char, PATH_MAX> link;
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) == link.size())
            return ENAMETOOLONG;
        std::string target(link.data(), static_cast<std::size_t>(length));
        path = target.starts_with('/') ? target : DirectoryOf(path) + target;
    }
    return ELOOP;
}

class PosixInputFile final : public InputFile
{
public:
    explicit PosixInputFile(int descriptor) : descriptor_(descriptor) {}
    ~PosixInputFile() override
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    OsError Read(std::span<std::byte> buffer) override
    {
        while (!buffer.empty()) {
            const ssize_t count = ::read(descriptor_, buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return errno;
            if (count == 0)
                return kEndOfFile;
            buffer = buffer.subspan(static_cast<std::size_t>(count));
        }
        return kNoError;
    }

    OsError ReadToEnd(std::string& content) override
    {
        // Growing the text chunk by chunk costs more than the reading itself on large files.
        struct stat info = {};
        if (::fstat(descriptor_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
            content.reserve(content.size() + static_cast<std::size_t>(info.st_size));
        std::array<char, 65536> chunk;
        for (;;) {
            const ssize_t count = ::read(descriptor_, chunk.data(), chunk.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return errno;
            if (count == 0)
                return kNoError;
            content.append(chunk.data(), static_cast<std::size_t>(count));
        }
    }

    OsError Close() override
    {
        return ::close(std::exchange(descriptor_, -1)) == 0 ? kNoError : errno;
    }

private:
    int descriptor_;
};

class PosixReplacementFile final : public ReplacementFile
{
public:
    PosixReplacementFile(int descriptor, std::string temporary, std::string target)
        : descriptor_(descriptor), temporary_(std::move(temporary)), target_(std::move(target))
    {
    }

    ~PosixReplacementFile() override { Discard(); }

    OsError Write(std::span<const std::byte> data) override
    {
        while (!data.empty()) {
            const ssize_t count = ::write(descriptor_, data.data(), data.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return errno;
            if (count == 0)
                return kShortWrite;
            data = data.subspan(static_cast<std::size_t>(count));
        }
        return kNoError;
    }

    OsError Commit() override
    {
        OsError error = ::fsync(descriptor_) == 0 ? kNoError : errno;
        if (error == kNoError)
            error = ::close(std::exchange(descriptor_, -1)) == 0 ? kNoError : errno;
        if (error == kNoError)
            error = ::rename(temporary_.c_str(), target_.c_str()) == 0 ? kNoError : errno;
        if (error != kNoError) {
            Discard();
            return error;
        }
        temporary_.clear();
        return SyncFolder();
    }

private:
    void Discard()
    {
        if (descriptor_ >= 0)
            ::close(std::exchange(descriptor_, -1));
        if (!temporary_.empty())
            ::unlink(temporary_.c_str());
        temporary_.clear();
    }

    // Makes the rename itself durable. A folder we may write but not read cannot be opened for
    // this, and some file systems cannot sync folders at all (EINVAL); the new content is in
    // place either way.
    OsError SyncFolder() const
    {
        const std::string folder = DirectoryOf(target_);
        const int descriptor =
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0)
            return kNoError;
        const OsError error = (::fsync(descriptor) == 0 || errno == EINVAL) ? kNoError : errno;
        ::close(descriptor);
        return error;
    }

    int descriptor_;
    std::string temporary_;
    std::string target_;
};

class PosixFileSystem final : public FileSystem
{
public:
    PathKind Probe(const std::string& path) override
    {
        struct stat info = {};
        if (::stat(CodePage1250::ToUtf8(path).c_str(), &info) != 0)
            return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
        if (S_ISREG(info.st_mode))
            return PathKind::File;
        return S_ISDIR(info.st_mode) ? PathKind::Directory : PathKind::Other;
    }

    OsError OpenInput(const std::string& path, std::unique_ptr<InputFile>& file) override
    {
        // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
        const int descriptor =
            ::open(CodePage1250::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0)
            return errno;
        file = std::make_unique<PosixInputFile>(descriptor);
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        return kNoError;
    }

    OsError OpenReplacement(const std::string& path,
                            std::unique_ptr<ReplacementFile>& file) override
    {
        std::string target = CodePage1250::ToUtf8(path);
        if (OsError error = FollowLinks(target))
            return error;

        struct stat existing = {};
        const bool exists = ::stat(target.c_str(), &existing) == 0;
        if (!exists && errno != ENOENT)
            return errno;
        if (exists) {
            if (S_ISDIR(existing.st_mode))
                return EISDIR;
            if (!S_ISREG(existing.st_mode))
                return EINVAL;
            // Root may write anything, but a file nobody may write is read-only to dbsetup too.
            if ((existing.st_mode & 0222) == 0)
                return EACCES;
            // Renaming needs only the folder's permission; keep refusing what an in-place
            // write would refuse.
            if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
                return errno;
        }

        const std::size_t slash = target.rfind('/');
        std::string temporary = DirectoryOf(target) + "." +
                                target.substr(slash == std::string::npos ? 0 : slash + 1) +
                                ".XXXXXX";
        const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (descriptor < 0)
            return errno;
        auto replacement = std::make_unique<PosixReplacementFile>(descriptor, std::move(temporary),
                                                                  std::move(target));

        mode_t mode;
        if (exists) {
            // Only a privileged user may give the file away; others keep it as their own.
            static_cast<void>(::fchown(descriptor, existing.st_uid, existing.st_gid));
            mode = existing.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        if (::fchmod(descriptor, mode) != 0)
            return errno;
        file = std::move(replacement);
        return kNoError;
    }
};

} // namespace

FileSystem& SystemFiles()
{
    static PosixFileSystem files;
    return files;
}

} // namespace platform
