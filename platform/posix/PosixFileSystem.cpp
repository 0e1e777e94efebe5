#include "CodePage1250.h"
#include "FileSystem.h"
#include "PosixIo.h"
#include "SystemFailure.h"

#include <algorithm>
#include <array>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {
using base::Failure;
using base::Result;

std::filesystem::path SystemPath(const std::string& text)
{
    return std::filesystem::path(CodePage1250::ToUtf8(text));
}

std::string PathText(const std::filesystem::path& path)
{
    return CodePage1250::FromUtf8OrReplaced(path.native());
}

std::string PathBytes(const std::filesystem::path& path)
{
    return path.native();
}

std::filesystem::path PathFromBytes(std::string_view bytes)
{
    return std::filesystem::path(std::string(bytes));
}

Failure SystemFailure(int number)
{
    if (number == 0)
        return Failure::Unexpected();
    return Failure::WithSystemNumber(
        number == ENAMETOOLONG ? Failure::Reason::NameTooLong : Failure::Reason::System, number);
}

Failure AccessDenied()
{
    return SystemFailure(EACCES);
}

Failure TooLarge()
{
    return Failure::WithSystemNumber(Failure::Reason::TooLarge, EFBIG);
}

bool FolderRefused(const Failure& failure)
{
    return failure.Number() == EACCES || failure.Number() == EPERM || failure.Number() == EROFS;
}

namespace {

using namespace PosixIo;
namespace fs = std::filesystem;

PathKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return PathKind::File;
    return S_ISDIR(mode) ? PathKind::Directory : PathKind::Other;
}

// Nothing but a regular file is opened: a FIFO or a device could wait or act when opened.
Result<> RegularFile(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return Failure::WithSystemNumber(Failure::Reason::NotARegularFile,
                                         S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    return {};
}

class PosixOpenFile final : public OpenFile
{
public:
    explicit PosixOpenFile(int descriptor) : descriptor_(descriptor) {}
    ~PosixOpenFile() override
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    int Descriptor() const { return descriptor_; }

    Result<FileInfo> Info() override
    {
        struct stat info = {};
        if (::fstat(descriptor_, &info) != 0)
            return LastError();
        FileInfo file;
        file.kind = KindOf(info.st_mode);
        file.size = static_cast<std::uint64_t>(info.st_size);
        file.identity = {static_cast<std::uint64_t>(info.st_dev),
                         static_cast<std::uint64_t>(info.st_ino)};
        file.linked = info.st_nlink > 1;
        file.readOnly = (info.st_mode & 0222) == 0;
        return file;
    }

    Result<std::string> ReadAll(std::uint64_t limit) override
    {
        return PosixIo::ReadAll(descriptor_, limit);
    }

    Result<> Reserve(std::uint64_t size) override
    {
        struct stat info = {};
        if (::fstat(descriptor_, &info) != 0)
            return LastError();
        return ReserveRoom(descriptor_, static_cast<std::uint64_t>(info.st_size), size);
    }

    Result<> Overwrite(std::string_view content) override
    {
        Result<> written = WriteAll(descriptor_, content, 0);
        if (written)
            written = Checked(::ftruncate(descriptor_, static_cast<off_t>(content.size())));
        if (written)
            written = Checked(::fsync(descriptor_));
        return written;
    }

    Result<> TryLockByte(std::uint64_t offset) override
    {
        // Locks of the open file, not of the process (F_OFD_SETLK): two openings in one process
        // exclude each other as two processes do, and closing another opening of the same file
        // does not drop the lock. File systems that pass byte-range locks on to their server
        // (NFS, SMB) make it seen by other computers too.
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = static_cast<off_t>(offset);
        lock.l_len = 1;
        if (::fcntl(descriptor_, F_OFD_SETLK, &lock) == 0)
            return {};
        if (errno == EAGAIN || errno == EACCES)
            return Failure::WithSystemNumber(Failure::Reason::Busy, errno);
        return LastError();
    }

    Result<> Close() override { return Checked(::close(std::exchange(descriptor_, -1))); }

private:
    int descriptor_;
};

// --- What a file is, beyond its content: carried over to the file that replaces it.

// The names of the file's extended attributes (its access control list among them); none where
// the file system has none.
Result<std::vector<std::string>> AttributeNames(int descriptor)
{
    std::vector<char> names(1024);
    for (;;) {
        const ssize_t length = ::flistxattr(descriptor, names.data(), names.size());
        if (length >= 0) {
            std::vector<std::string> list;
            for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
                list.emplace_back(names.data() + at);
                at += list.back().size() + 1;
            }
            return list;
        }
        if (errno == ENOTSUP)
            return std::vector<std::string>{};
        if (errno != ERANGE)
            return LastError();
        names.resize(names.size() * 4);
    }
}

Result<std::string> AttributeValue(int descriptor, const std::string& name)
{
    std::string value(256, '\0');
    for (;;) {
        const ssize_t length = ::fgetxattr(descriptor, name.c_str(), value.data(), value.size());
        if (length >= 0) {
            value.resize(static_cast<std::size_t>(length));
            return value;
        }
        if (errno != ERANGE)
            return LastError();
        value.resize(value.size() * 4);
    }
}

// Gives the new file exactly the extended attributes of the old one: the access control list,
// which also decides the group bits of the mode, and every other attribute this user can see;
// an attribute the new file got from its folder's defaults goes.
Result<> CopyAttributes(int from, int to)
{
    const Result<std::vector<std::string>> names = AttributeNames(from);
    if (!names)
        return names.error();
    for (const std::string& name : *names) {
        const Result<std::string> value = AttributeValue(from, name);
        if (!value)
            return value.error();
        if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0)
            return LastError();
    }
    const Result<std::vector<std::string>> inherited = AttributeNames(to);
    if (!inherited)
        return inherited.error();
    for (const std::string& name : *inherited)
        if (std::find(names->begin(), names->end(), name) == names->end() &&
            ::fremovexattr(to, name.c_str()) != 0)
            return LastError();
    return {};
}

// The inode flags a user may set (chattr), but those that would stop the new file from taking the
// old one's place: a file with them cannot be written in place either.
constexpr int kCopiedFlags = FS_FL_USER_MODIFIABLE & ~(FS_IMMUTABLE_FL | FS_APPEND_FL);

// The file's inode flags; none where the file system has none.
Result<int> FlagsOf(int descriptor)
{
    int flags = 0;
    if (::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0)
        return flags;
    if (errno == ENOTTY || errno == ENOTSUP || errno == EINVAL)
        return 0;
    return LastError();
}

Result<> CopyFlags(int from, int to)
{
    const Result<int> wanted = FlagsOf(from);
    const Result<int> current = FlagsOf(to);
    if (!wanted || !current)
        return !wanted ? wanted.error() : current.error();
    const int flags = (*current & ~kCopiedFlags) | (*wanted & kCopiedFlags);
    if (flags != *current && ::ioctl(to, FS_IOC_SETFLAGS, &flags) != 0)
        return LastError();
    return {};
}

// Makes the new file what the old one is: owner and group, permissions, access control list,
// extended attributes and inode flags. Only a privileged user may give a file away or into a
// group of which they are no member, and only some attributes may be set by anyone.
Result<> MakeLike(int from, int to)
{
    struct stat old = {};
    Result<> made = Checked(::fstat(from, &old));
    if (made)
        made = Checked(::fchown(to, old.st_uid, old.st_gid));
    if (made)
        made = Checked(::fchmod(to, old.st_mode & 07777));
    if (made)
        made = CopyAttributes(from, to);
    if (made)
        made = CopyFlags(from, to);
    return made;
}

// --- The pending file of a replacement.

// The new content goes to a file of the folder that has no name until it is complete
// (O_TMPFILE), so that not even a killed save leaves a file behind. Where the file system cannot
// do that, and for the moment between linking and renaming, it has a short name of its own that
// tells it is ours, whatever the length of the target's name.
constexpr std::string_view kPendingPrefix = ".dbsetup-";

class PosixPendingFile final : public PendingFile
{
public:
    // name: the new content's file, empty while it has none (O_TMPFILE).
    PosixPendingFile(int descriptor, fs::path name, fs::path target)
        : descriptor_(descriptor), name_(std::move(name)), target_(std::move(target))
    {
    }

    ~PosixPendingFile() override { Discard(); }

    int Descriptor() const { return descriptor_; }

    Result<> Write(std::string_view content) override
    {
        Result<> written = ReserveRoom(descriptor_, 0, content.size());
        if (written)
            written = WriteAll(descriptor_, content, 0);
        if (written)
            written = Checked(::fsync(descriptor_));
        return written;
    }

    Result<> Commit() override
    {
        Result<> committed =
            name_.empty() ? LinkIntoPlace() : Checked(::rename(name_.c_str(), target_.c_str()));
        if (committed)
            committed = Checked(::close(std::exchange(descriptor_, -1)));
        if (!committed) {
            Discard();
            return committed;
        }
        name_.clear();
        return SyncFolder(target_);
    }

private:
    // Gives the nameless file the target's name, which only works while there is no target.
    // Otherwise it gets a name of its own and is renamed over the target at once.
    Result<> LinkIntoPlace()
    {
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return {};
        if (errno != EEXIST)
            return LastError();
        static std::mt19937_64 random(std::random_device{}());
        for (int attempt = 0; attempt < 100; ++attempt) {
            fs::path name = FolderOf(target_) / (std::string(kPendingPrefix) +
                                                 std::to_string(random() % 1000000000) + ".tmp");
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = std::move(name);
                return Checked(::rename(name_.c_str(), target_.c_str()));
            }
            if (errno != EEXIST)
                return LastError();
        }
        return SystemFailure(EEXIST);
    }

    void Discard()
    {
        if (descriptor_ >= 0)
            ::close(std::exchange(descriptor_, -1));
        if (!name_.empty())
            ::unlink(name_.c_str());
        name_.clear();
    }

    int descriptor_;
    fs::path name_;
    fs::path target_;
};

// A file for the new content in target's folder: nameless where the file system allows it.
Result<int> CreatePending(const fs::path& target, fs::path& name)
{
    name.clear();
    const int descriptor = ::open(FolderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (descriptor >= 0)
        return descriptor;
    if (errno != EOPNOTSUPP && errno != EISDIR)
        return LastError();
    int named = -1;
    Result<fs::path> created =
        CreateUniqueFile(FolderOf(target), std::string(kPendingPrefix), ".tmp", named);
    if (!created)
        return created.error();
    name = std::move(*created);
    // A new file takes the usual permissions, not the creator-only ones of a unique file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(named, 0666 & ~mask) != 0) {
        const Failure failure = LastError();
        ::close(named);
        ::unlink(name.c_str());
        name.clear();
        return failure;
    }
    return named;
}

Failure NotReplaceable(const Failure& failure)
{
    return Failure::WithSystemNumber(Failure::Reason::NotReplaceable, failure.Number());
}

class PosixFileSystem final : public FileSystem
{
public:
    PathKind Probe(const fs::path& path) override
    {
        struct stat info = {};
        if (::stat(path.c_str(), &info) != 0)
            return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
        return KindOf(info.st_mode);
    }

    Result<std::unique_ptr<OpenFile>> Open(const fs::path& path, Access access,
                                           Links links) override
    {
        const bool follow = links == Links::Follow;
        struct stat info = {};
        if ((follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0)
            return LastError();
        if (!follow && S_ISLNK(info.st_mode))
            return Failure::WithSystemNumber(Failure::Reason::Link, ELOOP);
        if (Result<> regular = RegularFile(info); !regular)
            return regular.error();
        // Should the path have changed since, O_NONBLOCK keeps a FIFO from making us wait, and
        // what was opened is checked again.
        const int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY |
                          O_NONBLOCK | (follow ? 0 : O_NOFOLLOW);
        const int descriptor = ::open(path.c_str(), flags);
        if (descriptor < 0 && errno == ELOOP && !follow)
            return Failure::WithSystemNumber(Failure::Reason::Link, ELOOP);
        if (descriptor < 0)
            return LastError();
        auto file = std::make_unique<PosixOpenFile>(descriptor);
        if (::fstat(descriptor, &info) != 0)
            return LastError();
        if (Result<> regular = RegularFile(info); !regular)
            return regular.error();
        return std::unique_ptr<OpenFile>(std::move(file));
    }

    Result<std::unique_ptr<PendingFile>> CreateReplacement(const fs::path& target,
                                                           OpenFile* like) override
    {
        fs::path name;
        const Result<int> descriptor = CreatePending(target, name);
        if (!descriptor) {
            if (like != nullptr && FolderRefused(descriptor.error()))
                return NotReplaceable(descriptor.error());
            return descriptor.error();
        }
        auto pending = std::make_unique<PosixPendingFile>(*descriptor, std::move(name), target);
        if (like != nullptr) {
            if (Result<> made =
                    MakeLike(static_cast<PosixOpenFile*>(like)->Descriptor(), *descriptor);
                !made)
                return NotReplaceable(made.error());
        }
        return std::unique_ptr<PendingFile>(std::move(pending));
    }

    Result<std::unique_ptr<OpenFile>> CreateNew(const fs::path& path,
                                                std::string_view content) override
    {
        const int descriptor =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0)
            return LastError();
        auto file = std::make_unique<PosixOpenFile>(descriptor);
        if (Result<> written = file->Overwrite(content); !written) {
            ::unlink(path.c_str());
            return written.error();
        }
        if (Result<> synced = SyncFolder(path); !synced)
            return synced.error();
        return std::unique_ptr<OpenFile>(std::move(file));
    }

    Result<> Remove(const fs::path& path, const FileIdentity& identity) override
    {
        struct stat info = {};
        if (::lstat(path.c_str(), &info) != 0)
            return LastError();
        if (FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                         static_cast<std::uint64_t>(info.st_ino)} != identity)
            return Failure::WithSystemNumber(Failure::Reason::NotTheFile, EEXIST);
        if (::unlink(path.c_str()) != 0)
            return LastError();
        return SyncFolder(path);
    }

    void RemovePendingFiles(const fs::path& folder) override
    {
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr)
            return;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name = entry->d_name;
            struct stat info = {};
            // Ours by name, and no other name leads to it: another program's file never is both.
            if (name.starts_with(kPendingPrefix) && name.ends_with(".tmp") &&
                ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode) && info.st_nlink == 1)
                ::unlinkat(::dirfd(listing), entry->d_name, 0);
        }
        ::closedir(listing);
    }

    Result<fs::path> Resolve(const fs::path& path) override
    {
        Result<fs::path> target = FollowLinks(path);
        if (!target)
            return target.error();
        std::error_code error;
        // The folder is resolved too, so that the name holds from any current folder and
        // whatever links lead to the folder later.
        const fs::path folder = fs::canonical(FolderOf(*target), error);
        if (error)
            return SystemFailure(error.value());
        return folder / target->filename();
    }

    Result<fs::path> MountRoot(const fs::path& path) override
    {
        std::error_code error;
        fs::path at = fs::absolute(path, error);
        if (error)
            return SystemFailure(error.value());
        struct stat info = {};
        while (::stat(at.c_str(), &info) != 0) {
            if (errno != ENOENT || !at.has_relative_path())
                return LastError();
            at = at.parent_path();
        }
        at = fs::canonical(at, error);
        if (error)
            return SystemFailure(error.value());
        // Up the folders as long as they are on the same device: the last one is the top.
        while (at.has_relative_path()) {
            struct stat above = {};
            if (::stat(at.parent_path().c_str(), &above) != 0 || above.st_dev != info.st_dev)
                break;
            at = at.parent_path();
        }
        return at;
    }
};

} // namespace

bool ReplacementCanLeaveNoFile()
{
    return false;
}

FileSystem& SystemFiles()
{
    static PosixFileSystem files;
    return files;
}

} // namespace platform
