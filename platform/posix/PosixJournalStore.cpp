#include "JournalStore.h"
#include "PosixIo.h"
#include "SystemFailure.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::JournalStore {
using base::Failure;
using base::Result;

namespace {

using namespace PosixIo;
namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".journal";
constexpr std::string_view kUnfinished = ".unfinished-";
// A journal holds the old and the new content of three settings files, and little else.
constexpr std::uint64_t kMaxJournalSize = 6 * 64 * 1024 * 1024 + 65536;
// The system's place for temporary files that outlive a restart.
constexpr std::string_view kTemporaryPlace = "/var/tmp";

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// The name every private temporary folder of this user starts with; what follows is random.
std::string TemporaryPrefix()
{
    return "dbsetup-" + std::to_string(::geteuid()) + "-";
}

std::string RandomName()
{
    static std::mt19937_64 random(std::random_device{}());
    return std::to_string(::getpid()) + "-" + std::to_string(random()) + std::string(kSuffix);
}

// Opens a file of a journal folder without following a link and without waiting (a FIFO);
// anything but a regular file is refused.
Result<int> OpenEntry(const fs::path& path, int access)
{
    const int descriptor =
        ::open(path.c_str(), access | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return LastError();
    struct stat info = {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return Failure::WithSystemNumber(Failure::Reason::NotARegularFile, EINVAL);
    }
    return descriptor;
}

class PosixHeldFile final : public HeldFile
{
public:
    PosixHeldFile(int descriptor, fs::path path) : descriptor_(descriptor), path_(std::move(path))
    {
    }
    ~PosixHeldFile() override
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    Result<> Remove() override
    {
        // Removed while still held, so that no other process can take it meanwhile.
        Result<> removed = Checked(::unlink(path_.c_str()));
        if (removed)
            removed = SyncFolder(path_);
        ::close(std::exchange(descriptor_, -1));
        return removed;
    }

private:
    int descriptor_;
    fs::path path_;
};

// An unnamed file in folder, locked from the start; a named one where the file system cannot
// make unnamed files (its name marks it as unfinished).
Result<int> CreateUnnamed(const fs::path& folder, fs::path& unfinished)
{
    unfinished.clear();
    int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor < 0 && errno != EOPNOTSUPP && errno != EISDIR)
        return LastError();
    if (descriptor < 0) {
        Result<fs::path> created =
            CreateUniqueFile(folder, std::string(kUnfinished), "", descriptor);
        if (!created)
            return created.error();
        unfinished = std::move(*created);
    }
    ::flock(descriptor, LOCK_EX);
    return descriptor;
}

// An unfinished journal of a process that ended before naming it goes.
void RemoveUnfinished(const fs::path& path)
{
    const Result<int> descriptor = OpenEntry(path, O_RDONLY);
    if (!descriptor)
        return;
    if (::flock(*descriptor, LOCK_EX | LOCK_NB) == 0)
        ::unlink(path.c_str());
    ::close(*descriptor);
}

} // namespace

std::optional<fs::path> StateFolder()
{
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
        return fs::path(state) / "dbsetup";
    if (const std::string home = HomeFolder(); !home.empty())
        return fs::path(home) / ".local" / "state" / "dbsetup";
    return std::nullopt;
}

std::vector<fs::path> TemporaryFolders()
{
    std::vector<fs::path> folders;
    DIR* listing = ::opendir(std::string(kTemporaryPlace).c_str());
    if (listing == nullptr)
        return folders;
    const std::string prefix = TemporaryPrefix();
    while (const dirent* entry = ::readdir(listing)) {
        const fs::path folder = fs::path(kTemporaryPlace) / entry->d_name;
        // Anyone may make a folder of this name; only one of this user's that nobody else may
        // change counts.
        struct stat info = {};
        if (std::string_view(entry->d_name).starts_with(prefix) &&
            ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
            info.st_uid == ::geteuid() && (info.st_mode & 077) == 0)
            folders.push_back(folder);
    }
    ::closedir(listing);
    return folders;
}

Result<fs::path> NewTemporaryFolder()
{
    std::string folder = (fs::path(kTemporaryPlace) / (TemporaryPrefix() + "XXXXXX")).native();
    if (::mkdtemp(folder.data()) == nullptr)
        return LastError();
    return fs::path(folder);
}

Result<> MakePrivateFolder(const fs::path& folder)
{
    fs::path part;
    for (const fs::path& name : folder) {
        part /= name;
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return LastError();
    }
    if (!IsPrivateFolder(folder))
        return SystemFailure(EACCES);
    return {};
}

bool IsPrivateFolder(const fs::path& folder)
{
    struct stat info = {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

Result<std::unique_ptr<HeldFile>> CreateIn(const fs::path& folder, std::string_view bytes)
{
    fs::path unfinished;
    const Result<int> descriptor = CreateUnnamed(folder, unfinished);
    if (!descriptor)
        return descriptor.error();
    const fs::path path = folder / RandomName();
    Result<> done = ReserveRoom(*descriptor, 0, bytes.size());
    if (done)
        done = WriteAll(*descriptor, bytes, 0);
    if (done)
        done = Checked(::fsync(*descriptor));
    if (done && unfinished.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(*descriptor);
        done = Checked(::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW));
    } else if (done) {
        done = Checked(::rename(unfinished.c_str(), path.c_str()));
    }
    if (done)
        done = SyncFolder(path);
    if (!done) {
        if (!unfinished.empty())
            ::unlink(unfinished.c_str());
        ::close(*descriptor);
        return done.error();
    }
    return std::unique_ptr<HeldFile>(std::make_unique<PosixHeldFile>(*descriptor, path));
}

std::vector<fs::path> ListIn(const fs::path& folder)
{
    std::vector<fs::path> journals;
    if (!IsPrivateFolder(folder))
        return journals;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return journals;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        const fs::path path = folder / entry->d_name;
        struct stat info = {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (name.ends_with(kSuffix))
            journals.push_back(path);
        else if (name.starts_with(kUnfinished))
            RemoveUnfinished(path);
    }
    ::closedir(listing);
    return journals;
}

Result<Held> Hold(const fs::path& path)
{
    const Result<int> descriptor = OpenEntry(path, O_RDONLY);
    if (!descriptor)
        return descriptor.error();
    auto file = std::make_unique<PosixHeldFile>(*descriptor, path);
    if (::flock(*descriptor, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Failure::WithSystemNumber(Failure::Reason::Busy, errno)
                                    : LastError();
    Result<std::string> bytes = ReadAll(*descriptor, kMaxJournalSize);
    if (!bytes)
        return bytes.error();
    return Held{std::move(file), std::move(*bytes)};
}

Result<std::string> Peek(const fs::path& path)
{
    const Result<int> descriptor = OpenEntry(path, O_RDONLY);
    if (!descriptor)
        return descriptor.error();
    Result<std::string> bytes = ReadAll(*descriptor, kMaxJournalSize);
    ::close(*descriptor);
    return bytes;
}

Result<fs::path> MoveTo(const fs::path& path, const fs::path& folder, const std::string& name)
{
    const fs::path moved = folder / name;
    if (::rename(path.c_str(), moved.c_str()) != 0)
        return LastError();
    if (Result<> synced = SyncFolder(moved); !synced)
        return synced.error();
    return moved;
}

} // namespace platform::JournalStore
