#include "CodePage1250.h"
#include "FileSystem.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

Failure LastError()
{
    return Failure::System(errno);
}

std::optional<Failure> Checked(int result)
{
    return result == 0 ? std::nullopt : std::optional(LastError());
}

// Everything up to and including the last slash; empty for a name in the current directory.
std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const std::string folder = DirectoryOf(path);
    return folder.empty() ? std::string(".") : folder;
}

// Writes go to the file a symbolic link points to, so that replacing the file keeps the link.
// A link that points nowhere yet gives the path where the file will be created.
std::optional<Failure> FollowLinks(std::string& path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info = {};
        if (::lstat(path.c_str(), &info) != 0)
            return errno == ENOENT ? std::nullopt : std::optional(LastError());
        if (!S_ISLNK(info.st_mode))
            return std::nullopt;
        std::array<char, PATH_MAX> link;
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0)
            return LastError();
        if (static_cast<std::size_t>(length) == link.size())
            return Failure::System(ENAMETOOLONG);
        std::string target(link.data(), static_cast<std::size_t>(length));
        path = target.starts_with('/') ? target : DirectoryOf(path) + target;
    }
    return Failure::System(ELOOP);
}

// Nothing but a regular file of a settings file's size is read.
std::optional<Failure> RefusedForReading(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return Failure::WithSystemNumber(Failure::Reason::NotARegularFile,
                                         S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    if (static_cast<std::uint64_t>(info.st_size) > kMaxSettingsFileSize)
        return Failure::WithSystemNumber(Failure::Reason::TooLarge, EFBIG);
    return std::nullopt;
}

std::optional<Failure> WriteAll(int descriptor, std::span<const std::byte> data, off_t offset)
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
    return std::nullopt;
}

// Makes a rename or a new link durable. A folder we may write but not read cannot be opened for
// this, and some file systems cannot sync folders at all (EINVAL); the new content is in place
// either way.
std::optional<Failure> SyncFolder(const std::string& path)
{
    const int descriptor = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    const std::optional<Failure> failure =
        (::fsync(descriptor) == 0 || errno == EINVAL) ? std::nullopt : std::optional(LastError());
    ::close(descriptor);
    return failure;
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

    std::optional<Failure> ReadToEnd(std::string& content) override
    {
        // Growing the text chunk by chunk costs more than the reading itself on large files.
        struct stat info = {};
        if (::fstat(descriptor_, &info) == 0 && info.st_size > 0)
            content.reserve(content.size() + static_cast<std::size_t>(info.st_size));
        std::array<char, 65536> chunk;
        std::uint64_t total = 0;
        for (;;) {
            const ssize_t count = ::read(descriptor_, chunk.data(), chunk.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return LastError();
            if (count == 0)
                return std::nullopt;
            total += static_cast<std::uint64_t>(count);
            if (total > kMaxSettingsFileSize)
                return Failure::WithSystemNumber(Failure::Reason::TooLarge, EFBIG);
            content.append(chunk.data(), static_cast<std::size_t>(count));
        }
    }

    std::optional<Failure> Close() override
    {
        return Checked(::close(std::exchange(descriptor_, -1)));
    }

private:
    int descriptor_;
};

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

    std::optional<Failure> Write(std::span<const std::byte> data) override
    {
        const std::optional<Failure> failure = WriteAll(descriptor_, data, written_);
        written_ += static_cast<off_t>(data.size());
        return failure;
    }

    std::optional<Failure> Commit() override
    {
        std::optional<Failure> failure = Checked(::fsync(descriptor_));
        if (!failure && temporary_.empty())
            failure = LinkIntoPlace();
        else if (!failure)
            failure = Checked(::rename(temporary_.c_str(), target_.c_str()));
        if (!failure)
            failure = Checked(::close(std::exchange(descriptor_, -1)));
        if (failure) {
            Discard();
            return failure;
        }
        temporary_.clear();
        return SyncFolder(target_);
    }

private:
    // Gives the nameless file the target's name, which only works while there is no target.
    // Otherwise it gets a temporary name and is renamed over the target at once: only this
    // short step can leave a named temporary file behind, which the next save then removes.
    std::optional<Failure> LinkIntoPlace()
    {
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return std::nullopt;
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
    explicit InPlaceReplacement(int descriptor) : descriptor_(descriptor) {}
    ~InPlaceReplacement() override
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    std::optional<Failure> Write(std::span<const std::byte> data) override
    {
        content_.append(reinterpret_cast<const char*>(data.data()), data.size());
        return std::nullopt;
    }

    std::optional<Failure> Commit() override
    {
        const auto size = static_cast<off_t>(content_.size());
        // Reserving the space first keeps a full disk from stopping the write half-way.
        if (::fallocate(descriptor_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno == ENOSPC)
            return LastError();
        std::optional<Failure> failure =
            WriteAll(descriptor_, std::as_bytes(std::span(content_)), 0);
        if (!failure)
            failure = Checked(::ftruncate(descriptor_, size));
        if (!failure)
            failure = Checked(::fsync(descriptor_));
        if (!failure)
            failure = Checked(::close(std::exchange(descriptor_, -1)));
        return failure;
    }

private:
    int descriptor_;
    std::string content_;
};

// A file for the new content in target's folder: nameless where the file system allows it.
std::optional<Failure> CreateTemporary(const std::string& target, int& descriptor,
                                       std::string& name)
{
    name.clear();
    descriptor = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor >= 0)
        return std::nullopt;
    if (errno != EOPNOTSUPP && errno != EISDIR)
        return LastError();
    name = TemporaryName(target, "XXXXXX");
    descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor >= 0) {
        // mkostemp creates the file for its owner alone; a new file takes the usual permissions.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(descriptor, 0666 & ~mask) == 0)
            return std::nullopt;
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

std::optional<Failure> OpenInPlace(const std::string& target,
                                   std::unique_ptr<ReplacementFile>& file)
{
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return LastError();
    file = std::make_unique<InPlaceReplacement>(descriptor);
    return std::nullopt;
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

    std::optional<Failure> OpenInput(const std::string& path,
                                     std::unique_ptr<InputFile>& file) override
    {
        const std::string utf8 = CodePage1250::ToUtf8(path);
        // A device or a FIFO is refused before it is opened, as opening one can wait or act.
        struct stat info = {};
        if (::stat(utf8.c_str(), &info) != 0)
            return LastError();
        if (std::optional<Failure> refusal = RefusedForReading(info))
            return refusal;
        // Should the path have changed since, O_NONBLOCK keeps a FIFO from making us wait, and
        // what was opened is checked again.
        const int descriptor = ::open(utf8.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (descriptor < 0)
            return LastError();
        auto input = std::make_unique<PosixInputFile>(descriptor);
        if (::fstat(descriptor, &info) != 0)
            return LastError();
        if (std::optional<Failure> refusal = RefusedForReading(info))
            return refusal;
        file = std::move(input);
        return std::nullopt;
    }

    std::optional<Failure> OpenReplacement(const std::string& path,
                                           std::unique_ptr<ReplacementFile>& file) override
    {
        std::string target = CodePage1250::ToUtf8(path);
        if (std::optional<Failure> failure = FollowLinks(target))
            return failure;

        struct stat existing = {};
        const bool exists = ::stat(target.c_str(), &existing) == 0;
        if (!exists && errno != ENOENT)
            return LastError();
        if (exists) {
            if (S_ISDIR(existing.st_mode))
                return Failure::System(EISDIR);
            if (!S_ISREG(existing.st_mode))
                return Failure::System(EINVAL);
            // Root may write anything, but a file nobody may write is read-only to dbsetup too.
            if ((existing.st_mode & 0222) == 0)
                return Failure::System(EACCES);
            // Renaming needs only the folder's permission; keep refusing what an in-place
            // write would refuse.
            if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
                return LastError();
            // A rename would leave the other names of the file with the old content.
            if (existing.st_nlink > 1)
                return OpenInPlace(target, file);
        }

        RemoveStrayTemporaries(target);
        int descriptor = -1;
        std::string temporary;
        if (std::optional<Failure> failure = CreateTemporary(target, descriptor, temporary)) {
            if (exists && FolderRefused(*failure))
                return OpenInPlace(target, file);
            return failure;
        }
        auto replacement =
            std::make_unique<RenamedReplacement>(descriptor, std::move(temporary), target);
        // Only a privileged user may give a file away or into a group of which they are no
        // member; for anyone else, a file that is not theirs in every way is written in place.
        if (exists && (::fchown(descriptor, existing.st_uid, existing.st_gid) != 0 ||
                       ::fchmod(descriptor, existing.st_mode & 07777) != 0)) {
            replacement.reset();
            return OpenInPlace(target, file);
        }
        file = std::move(replacement);
        return std::nullopt;
    }
};

} // namespace

FileSystem& SystemFiles()
{
    static PosixFileSystem files;
    return files;
}

} // namespace platform
