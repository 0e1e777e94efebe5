#include "CodePage1250.h"
#include "FileSystem.h"
#include "JournalStore.h"
#include "PosixIo.h"

#include <climits>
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
namespace {

using namespace PosixIo;

constexpr std::string_view kSuffix = ".journal";
// A journal holds a settings file's old content and little else.
constexpr std::uint64_t kMaxJournalSize = kMaxSettingsFileSize + 65536;

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// Only a folder of this user's that no one else may change holds journals: a journal puts
// content back into files, so another user's must never be taken for one.
bool Ours(const std::string& folder)
{
    struct stat info = {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

Result<> MakeFolder(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return LastError();
        if (slash == std::string::npos)
            break;
    }
    if (!Ours(folder))
        return Failure::System(EACCES);
    return {};
}

std::string RandomName()
{
    static std::mt19937_64 random(std::random_device{}());
    return std::to_string(::getpid()) + "-" + std::to_string(random()) + std::string(kSuffix);
}

class PosixHeldFile final : public HeldFile
{
public:
    PosixHeldFile(int descriptor, std::string path)
        : descriptor_(descriptor), path_(std::move(path))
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
        ::close(std::exchange(descriptor_, -1));
        return removed;
    }

private:
    int descriptor_;
    std::string path_;
};

// An unnamed file in folder, locked from the start; a named one where the file system cannot
// make unnamed files (its name marks it as unfinished).
Result<int> CreateUnnamed(const std::string& folder, std::string& temporary)
{
    temporary.clear();
    int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor < 0 && errno != EOPNOTSUPP && errno != EISDIR)
        return LastError();
    if (descriptor < 0) {
        temporary = folder + "/.unfinished-XXXXXX";
        descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (descriptor < 0)
            return LastError();
    }
    ::flock(descriptor, LOCK_EX);
    return descriptor;
}

// Unfinished journals of processes that ended before naming them.
void RemoveUnfinished(const std::string& folder, const std::string& name)
{
    const std::string path = folder + "/" + name;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        ::unlink(path.c_str());
    ::close(descriptor);
}

} // namespace

// The user's state folder, and a folder of the user's own in /var/tmp, which outlives a restart as
// the journals must, for when the home cannot take a journal: a service account, a changed user
// id, a full home or one over its quota.
std::vector<std::string> Folders()
{
    std::vector<std::string> folders;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
        folders.push_back(std::string(state) + "/dbsetup/journal");
    else if (const std::string home = HomeFolder(); !home.empty())
        folders.push_back(home + "/.local/state/dbsetup/journal");
    folders.push_back("/var/tmp/dbsetup-journal-" + std::to_string(::geteuid()));
    return folders;
}

Result<std::unique_ptr<HeldFile>> CreateIn(const std::string& folder, std::string_view bytes)
{
    if (Result<> made = MakeFolder(folder); !made)
        return made.error();
    std::string temporary;
    const Result<int> descriptor = CreateUnnamed(folder, temporary);
    if (!descriptor)
        return descriptor.error();
    const std::string path = folder + "/" + RandomName();
    Result<> done = ReserveRoom(*descriptor, 0, bytes.size());
    if (done)
        done = WriteAll(*descriptor, bytes, 0);
    if (done)
        done = Checked(::fsync(*descriptor));
    if (done && temporary.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(*descriptor);
        done = Checked(::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW));
    } else if (done) {
        done = Checked(::rename(temporary.c_str(), path.c_str()));
    }
    if (done)
        done = SyncFolder(path);
    if (!done) {
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        ::close(*descriptor);
        return done.error();
    }
    return std::unique_ptr<HeldFile>(std::make_unique<PosixHeldFile>(*descriptor, path));
}

std::vector<std::string> ListIn(const std::string& folder)
{
    std::vector<std::string> journals;
    if (!Ours(folder))
        return journals;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return journals;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.ends_with(kSuffix))
            journals.push_back(folder + "/" + std::string(name));
        else if (name.starts_with(".unfinished-"))
            RemoveUnfinished(folder, std::string(name));
    }
    ::closedir(listing);
    return journals;
}

Result<Held> Hold(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return LastError();
    auto file = std::make_unique<PosixHeldFile>(descriptor, path);
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Failure::WithSystemNumber(Failure::Reason::Busy, errno)
                                    : LastError();
    Result<std::string> bytes = ReadAll(descriptor, kMaxJournalSize);
    if (!bytes)
        return bytes.error();
    return Held{std::move(file), std::move(*bytes)};
}

Result<FileIdentity> Identify(const std::string& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return LastError();
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

Result<std::string> Absolute(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return LastError();
    return std::string(resolved);
}

Result<> WriteInPlace(const std::string& target, std::string_view content)
{
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return LastError();
    Result<> written = WriteAll(descriptor, content, 0);
    if (written)
        written = Checked(::ftruncate(descriptor, static_cast<off_t>(content.size())));
    if (written)
        written = Checked(::fsync(descriptor));
    if (::close(descriptor) != 0 && written)
        written = LastError();
    return written;
}

std::string AsText(const std::string& path)
{
    return CodePage1250::FromUtf8OrReplaced(path);
}

} // namespace platform::JournalStore
