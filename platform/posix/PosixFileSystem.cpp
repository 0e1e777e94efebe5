#include "CodePage1250.h"
#include "FileSystem.h"
#include "PosixIo.h"
#include "WriteJournal.h"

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
namespace {

using namespace PosixIo;

// Nothing but a regular file of a settings file's size is read.
Result<> RefusedForReading(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return Failure::WithSystemNumber(Failure::Reason::NotARegularFile,
                                         S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    if (static_cast<std::uint64_t>(info.st_size) > kMaxSettingsFileSize)
        return Failure::WithSystemNumber(Failure::Reason::TooLarge, EFBIG);
    return {};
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

    Result<std::string> ReadToEnd() override { return ReadAll(descriptor_, kMaxSettingsFileSize); }

    Result<> Close() override { return Checked(::close(std::exchange(descriptor_, -1))); }

private:
    int descriptor_;
};

// --- What a file is, beyond its content: carried over to the file that replaces it.

// The names of the file's extended attributes (its access control list among them); none where
// the file system has none.
Result<std::vector<std::string>> AttributeNames(const std::string& path, int descriptor)
{
    std::vector<char> names(1024);
    for (;;) {
        const ssize_t length = descriptor >= 0
                                   ? ::flistxattr(descriptor, names.data(), names.size())
                                   : ::llistxattr(path.c_str(), names.data(), names.size());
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

Result<std::string> AttributeValue(const std::string& path, const std::string& name)
{
    std::string value(256, '\0');
    for (;;) {
        const ssize_t length = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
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
Result<> CopyAttributes(const std::string& from, int to)
{
    const Result<std::vector<std::string>> names = AttributeNames(from, -1);
    if (!names)
        return names.error();
    for (const std::string& name : *names) {
        const Result<std::string> value = AttributeValue(from, name);
        if (!value)
            return value.error();
        if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0)
            return LastError();
    }
    const Result<std::vector<std::string>> inherited = AttributeNames({}, to);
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

Result<> CopyFlags(const std::string& from, int to)
{
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (source < 0)
        return LastError();
    const Result<int> wanted = FlagsOf(source);
    ::close(source);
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
// group of which they are no member, and only some attributes may be set by anyone; when any of
// it cannot be kept, the caller writes the old file in place instead, so that a save never
// widens (or narrows) who may read or change a file.
Result<> MakeLike(const std::string& from, const struct stat& old, int to)
{
    Result<> made = Checked(::fchown(to, old.st_uid, old.st_gid));
    if (made)
        made = Checked(::fchmod(to, old.st_mode & 07777));
    if (made)
        made = CopyAttributes(from, to);
    if (made)
        made = CopyFlags(from, to);
    return made;
}

// --- Temporary files of the rename path.

// The new content goes to a file of the folder that has no name until it is complete
// (O_TMPFILE), so that no save, not even a killed one, leaves a temporary file behind. Where the
// file system cannot do that, and for the moment between linking and renaming, the temporary
// file has a name that tells it is ours: ".DB.ini.dbsetup-XXXXXX" beside "DB.ini".
constexpr std::string_view kTemporaryMark = ".dbsetup-";
constexpr std::size_t kTemporarySuffix = 6;

std::string TemporaryPrefix(const std::string& target)
{
    return "." + NameOf(target) + std::string(kTemporaryMark);
}

// Removes what killed saves of ours left beside target: files named as our temporary files are
// named, owned by us, and with no other link. Another program's files never match all of that.
void RemoveStrayTemporaries(const std::string& target)
{
    DIR* folder = ::opendir(FolderOf(target).c_str());
    if (folder == nullptr)
        return;
    const std::string prefix = TemporaryPrefix(target);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || name.size() != prefix.size() + kTemporarySuffix)
            continue;
        struct stat info = {};
        if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1)
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

std::string TemporaryName(const std::string& target, std::string_view suffix)
{
    return DirectoryOf(target) + TemporaryPrefix(target) + std::string(suffix);
}

std::string RandomSuffix()
{
    static std::mt19937 random(std::random_device{}());
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string suffix;
    for (std::size_t i = 0; i < kTemporarySuffix; ++i)
        suffix += kLetters[pick(random)];
    return suffix;
}

// The new content in a file of its own, renamed over the target when it is complete.
class RenamedReplacement final : public ReplacementFile
{
public:
    // temporary: the name of the new content's file, empty while it has none (O_TMPFILE).
    RenamedReplacement(int descriptor, std::string temporary, std::string target)
        : descriptor_(descriptor), temporary_(std::move(temporary)), target_(std::move(target))
    {
    }

    ~RenamedReplacement() override { Discard(); }

    int Descriptor() const { return descriptor_; }

    Result<> Write(std::span<const std::byte> data) override
    {
        const auto end = static_cast<std::uint64_t>(written_) + data.size();
        Result<> written = ReserveRoom(descriptor_, static_cast<std::uint64_t>(written_), end);
        if (written)
            written = WriteAll(descriptor_, data, written_);
        written_ = static_cast<off_t>(end);
        return written;
    }

    Result<> Commit() override
    {
        Result<> committed = Checked(::fsync(descriptor_));
        if (committed && temporary_.empty())
            committed = LinkIntoPlace();
        else if (committed)
            committed = Checked(::rename(temporary_.c_str(), target_.c_str()));
        if (committed)
            committed = Checked(::close(std::exchange(descriptor_, -1)));
        if (!committed) {
            Discard();
            return committed;
        }
        temporary_.clear();
        return SyncFolder(target_);
    }

private:
    // Gives the nameless file the target's name, which only works while there is no target.
    // Otherwise it gets a temporary name and is renamed over the target at once: only this
    // short step can leave a named temporary file behind, which the next save then removes.
    Result<> LinkIntoPlace()
    {
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return {};
        if (errno != EEXIST)
            return LastError();
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = TemporaryName(target_, RandomSuffix());
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary_ = std::move(name);
                return Checked(::rename(temporary_.c_str(), target_.c_str()));
            }
            if (errno != EEXIST)
                return LastError();
        }
        return Failure::System(EEXIST);
    }

    void Discard()
    {
        if (descriptor_ >= 0)
            ::close(std::exchange(descriptor_, -1));
        if (!temporary_.empty())
            ::unlink(temporary_.c_str());
        temporary_.clear();
    }

    int descriptor_;
    std::string temporary_;
    std::string target_;
    off_t written_ = 0;
};

// The new content written over the old file itself, when the rename could not keep what the file
// is. The file is opened at once, so that a refusal comes before anything is written, and the
// content is held until Commit(), so that the file stays as it was until then.
class InPlaceReplacement final : public ReplacementFile
{
public:
    InPlaceReplacement(int descriptor, std::string target)
        : descriptor_(descriptor), target_(std::move(target))
    {
    }
    ~InPlaceReplacement() override
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    Result<> Write(std::span<const std::byte> data) override
    {
        content_.append(reinterpret_cast<const char*>(data.data()), data.size());
        return {};
    }

    // Nothing is written until the write is known to fit and the old content is in the journal;
    // a write that fails then is undone at once.
    Result<> Commit() override
    {
        const Result<std::string> old = ReadAll(descriptor_, kMaxSettingsFileSize);
        if (!old)
            return old.error();
        if (Result<> room = ReserveRoom(descriptor_, old->size(), content_.size()); !room)
            return room;
        Result<std::unique_ptr<WriteJournal>> journal =
            WriteJournal::Begin(target_, *old, content_);
        if (!journal)
            return journal.error();
        const Result<> written = Overwrite(content_);
        if (!written) {
            // Undone with the old content; should that fail too, the journal stays for the next
            // start to undo the write.
            if (Overwrite(*old))
                static_cast<void>((*journal)->End());
            return written;
        }
        // The new content is complete: a journal that cannot go now is found to have nothing to
        // undo at the next start, and goes then.
        static_cast<void>((*journal)->End());
        return Checked(::close(std::exchange(descriptor_, -1)));
    }

private:
    Result<> Overwrite(std::string_view content)
    {
        Result<> written = WriteAll(descriptor_, content, 0);
        if (written)
            written = Checked(::ftruncate(descriptor_, static_cast<off_t>(content.size())));
        if (written)
            written = Checked(::fsync(descriptor_));
        return written;
    }

    int descriptor_;
    std::string target_;
    std::string content_;
};

// A file for the new content in target's folder: nameless where the file system allows it.
Result<int> CreateTemporary(const std::string& target, std::string& name)
{
    name.clear();
    int descriptor = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor >= 0)
        return descriptor;
    if (errno != EOPNOTSUPP && errno != EISDIR)
        return LastError();
    name = TemporaryName(target, "XXXXXX");
    descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor >= 0) {
        // mkostemp creates the file for its owner alone; a new file takes the usual permissions.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(descriptor, 0666 & ~mask) == 0)
            return descriptor;
    }
    const Failure failure = LastError();
    if (descriptor >= 0) {
        ::close(descriptor);
        ::unlink(name.c_str());
    }
    name.clear();
    return failure;
}

// Whether the permission a failed creation lacked is one the folder withholds: then the file
// itself may still be written in place.
bool FolderRefused(const Failure& failure)
{
    return failure.Number() == EACCES || failure.Number() == EPERM;
}

Result<std::unique_ptr<ReplacementFile>> OpenInPlace(const std::string& target)
{
    // Read as well as written: the old content goes into the journal first.
    const int descriptor = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return LastError();
    return std::unique_ptr<ReplacementFile>(
        std::make_unique<InPlaceReplacement>(descriptor, target));
}

// Refuses what an in-place write would refuse, the rename path included: renaming needs only the
// folder's permission.
Result<> MayWrite(const std::string& target, const struct stat& existing)
{
    if (S_ISDIR(existing.st_mode))
        return Failure::System(EISDIR);
    if (!S_ISREG(existing.st_mode))
        return Failure::System(EINVAL);
    // Root may write anything, but a file nobody may write is read-only to dbsetup too.
    if ((existing.st_mode & 0222) == 0)
        return Failure::System(EACCES);
    return Checked(::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS));
}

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

    Result<std::unique_ptr<InputFile>> OpenInput(const std::string& path) override
    {
        const std::string utf8 = CodePage1250::ToUtf8(path);
        // A device or a FIFO is refused before it is opened, as opening one can wait or act.
        struct stat info = {};
        if (::stat(utf8.c_str(), &info) != 0)
            return LastError();
        if (Result<> refusal = RefusedForReading(info); !refusal)
            return refusal.error();
        // Should the path have changed since, O_NONBLOCK keeps a FIFO from making us wait, and
        // what was opened is checked again.
        const int descriptor = ::open(utf8.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (descriptor < 0)
            return LastError();
        auto input = std::make_unique<PosixInputFile>(descriptor);
        if (::fstat(descriptor, &info) != 0)
            return LastError();
        if (Result<> refusal = RefusedForReading(info); !refusal)
            return refusal.error();
        return std::unique_ptr<InputFile>(std::move(input));
    }

    Result<std::unique_ptr<ReplacementFile>> OpenReplacement(const std::string& path) override
    {
        const Result<std::string> target = FollowLinks(CodePage1250::ToUtf8(path));
        if (!target)
            return target.error();

        struct stat existing = {};
        const bool exists = ::stat(target->c_str(), &existing) == 0;
        if (!exists && errno != ENOENT)
            return LastError();
        if (exists) {
            if (Result<> allowed = MayWrite(*target, existing); !allowed)
                return allowed.error();
            // A rename would leave the other names of the file with the old content.
            if (existing.st_nlink > 1)
                return OpenInPlace(*target);
        }

        RemoveStrayTemporaries(*target);
        std::string temporary;
        const Result<int> descriptor = CreateTemporary(*target, temporary);
        if (!descriptor) {
            if (exists && FolderRefused(descriptor.error()))
                return OpenInPlace(*target);
            return descriptor.error();
        }
        auto replacement =
            std::make_unique<RenamedReplacement>(*descriptor, std::move(temporary), *target);
        if (exists && !MakeLike(*target, existing, replacement->Descriptor())) {
            replacement.reset();
            return OpenInPlace(*target);
        }
        return std::unique_ptr<ReplacementFile>(std::move(replacement));
    }
};

} // namespace

FileSystem& SystemFiles()
{
    static PosixFileSystem files;
    return files;
}

} // namespace platform
