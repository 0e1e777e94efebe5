#include "SaveLock.h"

#include "CodePage1250.h"
#include "FileSystem.h"
#include "LockFileFormat.h"
#include "Platform.h"
#include "Process.h"

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

namespace storage {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using base::Failure;
using base::Result;

// The byte of a settings file that a byte-range lock takes: far past the end of any settings
// file, where no read or write ever comes, so that the lock never stands in another program's
// way.
constexpr std::uint64_t kSettingsFileLockByte = 0x40000000;
// How often a holder counts its beat up, and how long a beat must stand still before its holder
// is taken for dead.
constexpr std::chrono::milliseconds kBeat{1000};
constexpr std::chrono::milliseconds kStillBeat{5000};
constexpr std::chrono::milliseconds kPoll{100};
constexpr std::uint64_t kLockFileLimit = 4096;

// The lock files live beside files that another program (the companion) and other computers
// use; their operations are the lock's own, never faults of the save, so they go straight to
// the system.
platform::FileSystem& LockFiles()
{
    return platform::SystemFiles();
}

LockFileFormat::Holder ThisHolder()
{
    const platform::ProcessId process = platform::ThisProcess();
    LockFileFormat::Holder holder;
    holder.user = platform::UserName();
    holder.computer = CodePage1250::ToUtf8(platform::ComputerName().value_or(""));
    holder.process = process.number;
    holder.processStarted = process.started;
    holder.since = static_cast<std::int64_t>(std::time(nullptr));
    return holder;
}

LockHolder ForTheUser(const LockFileFormat::Holder& holder)
{
    return {CodePage1250::FromUtf8OrReplaced(holder.user),
            CodePage1250::FromUtf8OrReplaced(holder.computer), holder.since};
}

// A lock this save holds: a lock file (path set), or a byte-range lock on a settings file.
struct HeldLock
{
    fs::path lockFile;
    std::unique_ptr<platform::OpenFile> file;
    platform::FileIdentity identity;
};

class FileSaveLock final : public SaveLock
{
public:
    explicit FileSaveLock(LockFileFormat::Holder holder) : holder_(std::move(holder)) {}

    ~FileSaveLock() override
    {
        {
            const std::lock_guard guard(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        if (beat_.joinable())
            beat_.join();
        for (HeldLock& lock : locks_)
            if (!lock.lockFile.empty())
                static_cast<void>(LockFiles().Remove(lock.lockFile, lock.identity));
    }

    const std::vector<LockHolder>& TakenOver() const override { return takenOver_; }

    const LockFileFormat::Holder& Holder() const { return holder_; }
    void Add(HeldLock lock) { locks_.push_back(std::move(lock)); }
    void NoteTakenOver(const LockHolder& holder) { takenOver_.push_back(holder); }

    // From now on the lock files beat, so that a save on another computer can tell this one
    // lives, however long it holds them (while its user answers a question).
    void StartBeating()
    {
        beat_ = std::thread([this] {
            std::unique_lock guard(mutex_);
            while (!stop_.wait_for(guard, kBeat, [this] { return stopping_; })) {
                ++holder_.beat;
                const std::string content = LockFileFormat::Encode(holder_);
                for (HeldLock& lock : locks_)
                    if (!lock.lockFile.empty())
                        static_cast<void>(lock.file->Overwrite(content));
            }
        });
    }

private:
    LockFileFormat::Holder holder_;
    std::vector<HeldLock> locks_;
    std::vector<LockHolder> takenOver_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread beat_;
};

// What one try at a folder's lock gave.
struct Attempt
{
    enum class Outcome { Taken, TakenOver, Held, Failed } outcome;
    std::vector<HeldLock> locks = {};
    std::optional<LockHolder> holder = {};
    Failure failure = Failure::Unexpected();
};

// What was seen of another's lock file, to tell whether its beat stands still.
struct Seen
{
    std::string content;
    Clock::time_point since;
};

// Whether the holder of the lock file open in file has died: its process no longer runs on
// this computer, or, on another computer, its beat has stood still since seen. A holder whose
// byte-range lock on the file is still there lives.
bool HolderDied(platform::OpenFile& file, const std::string& content, const Seen& seen,
                const LockFileFormat::Holder& self)
{
    if (Result<> locked = file.TryLockByte(0);
        !locked && locked.error().Why() == Failure::Reason::Busy)
        return false;
    const std::optional<LockFileFormat::Holder> holder = LockFileFormat::Decode(content);
    if (holder && holder->computer == self.computer && !self.computer.empty())
        return !platform::ProcessRunning({holder->process, holder->processStarted});
    return content == seen.content && Clock::now() - seen.since >= kStillBeat;
}

// A new lock file at path, made empty, to be locked before it names its holder: a save that
// reads it in between finds no process to judge the holder by, only a content that would have to
// stand still for a while, so it cannot take a living holder's process for gone (one on another
// computer of the same name, whose processes it does not see). Where none could be made and none
// is there, its holder may have just removed it: one more try tells that from a folder that
// takes no new file.
Result<std::unique_ptr<platform::OpenFile>> CreateLockFile(const fs::path& path)
{
    Result<std::unique_ptr<platform::OpenFile>> created = LockFiles().CreateNew(path, "");
    if (!created && LockFiles().Probe(path) == platform::PathKind::Missing)
        created = LockFiles().CreateNew(path, "");
    return created;
}

Attempt TryLockFile(const fs::path& folder, const LockFileFormat::Holder& self,
                    std::map<fs::path, Seen>& seen)
{
    const fs::path path = folder / kLockFileName;
    Result<std::unique_ptr<platform::OpenFile>> created = CreateLockFile(path);
    if (created) {
        // Where byte-range locks reach the other computers, this tells them at once that the
        // holder lives.
        static_cast<void>((*created)->TryLockByte(0));
        const Result<platform::FileInfo> info = (*created)->Info();
        if (!info)
            return {Attempt::Outcome::Failed, {}, {}, info.error()};
        if (Result<> named = (*created)->Overwrite(LockFileFormat::Encode(self)); !named) {
            created = Failure::Unexpected(); // closed before it goes
            static_cast<void>(LockFiles().Remove(path, info->identity));
            return {Attempt::Outcome::Failed, {}, {}, named.error()};
        }
        Attempt taken{Attempt::Outcome::Taken};
        taken.locks.push_back({path, std::move(*created), info->identity});
        return taken;
    }
    if (LockFiles().Probe(path) == platform::PathKind::Missing)
        return {Attempt::Outcome::Failed, {}, {}, created.error()};

    Result<std::unique_ptr<platform::OpenFile>> existing =
        LockFiles().Open(path, platform::Access::ReadWrite, platform::Links::Refuse);
    if (!existing)
        existing = LockFiles().Open(path, platform::Access::Read, platform::Links::Refuse);
    if (!existing) {
        // Gone meanwhile: the next try takes it.
        if (LockFiles().Probe(path) == platform::PathKind::Missing)
            return {Attempt::Outcome::Held};
        return {Attempt::Outcome::Failed, {}, {}, existing.error()};
    }
    const Result<std::string> content = (*existing)->ReadAll(kLockFileLimit);
    const std::string bytes = content ? *content : std::string();
    const auto [first, isNew] = seen.try_emplace(folder, Seen{bytes, Clock::now()});
    if (!isNew && first->second.content != bytes)
        first->second = {bytes, Clock::now()};
    const std::optional<LockFileFormat::Holder> holder = LockFileFormat::Decode(bytes);
    const std::optional<LockHolder> told =
        holder ? std::optional(ForTheUser(*holder)) : std::nullopt;
    if (!HolderDied(**existing, bytes, first->second, self))
        return {Attempt::Outcome::Held, {}, told};
    const Result<platform::FileInfo> info = (*existing)->Info();
    existing = Failure::Unexpected(); // closed: its byte-range lock, if any, goes with it
    if (info)
        static_cast<void>(LockFiles().Remove(path, info->identity));
    seen.erase(folder);
    return {Attempt::Outcome::TakenOver, {}, told};
}

// Where the folder takes no new file, each settings file of it is locked itself; one this user
// may not open for writing is not written by the save either, which its checks tell.
Attempt TryLockFiles(const std::vector<fs::path>& files)
{
    Attempt taken{Attempt::Outcome::Taken};
    for (const fs::path& path : files) {
        Result<std::unique_ptr<platform::OpenFile>> file =
            LockFiles().Open(path, platform::Access::ReadWrite, platform::Links::Follow);
        if (!file)
            continue;
        if (Result<> locked = (*file)->TryLockByte(kSettingsFileLockByte); !locked) {
            if (locked.error().Why() == Failure::Reason::Busy)
                return {Attempt::Outcome::Held};
            return {Attempt::Outcome::Failed, {}, {}, locked.error()};
        }
        taken.locks.push_back({fs::path(), std::move(*file), {}});
    }
    return taken;
}

} // namespace

Result<std::unique_ptr<SaveLock>, LockRefusal> TakeSaveLockOf(const std::vector<fs::path>& files,
                                                              std::chrono::milliseconds wait)
{
    // Each folder once, in one order for every saver, so that of two savers the one that gets the
    // first folder gets them all.
    std::map<fs::path, std::vector<fs::path>> folders;
    for (const fs::path& file : files) {
        Result<fs::path> resolved = LockFiles().Resolve(file);
        if (!resolved)
            return LockRefusal{LockRefusal::Reason::Unlockable, std::nullopt, resolved.error(),
                               file.parent_path()};
        folders[resolved->parent_path()].push_back(*resolved);
    }
    auto lock = std::make_unique<FileSaveLock>(ThisHolder());
    const Clock::time_point deadline = Clock::now() + wait;
    std::map<fs::path, Seen> seen;
    for (const auto& [folder, inFolder] : folders) {
        // Who was last seen holding it: a lock file may be caught between its making and its
        // naming the holder.
        std::optional<LockHolder> holder;
        for (;;) {
            Attempt attempt = TryLockFile(folder, lock->Holder(), seen);
            if (attempt.holder)
                holder = attempt.holder;
            if (attempt.outcome == Attempt::Outcome::Failed &&
                platform::FolderRefused(attempt.failure))
                attempt = TryLockFiles(inFolder);
            if (attempt.outcome == Attempt::Outcome::Taken) {
                // Under the folder's lock file no other save can be writing: a pending file
                // there was left by one that was killed.
                const bool lockFile = !attempt.locks.empty() && !attempt.locks[0].lockFile.empty();
                if (lockFile)
                    LockFiles().RemovePendingFiles(folder);
                for (HeldLock& held : attempt.locks)
                    lock->Add(std::move(held));
                break;
            }
            if (attempt.outcome == Attempt::Outcome::TakenOver) {
                if (attempt.holder)
                    lock->NoteTakenOver(*attempt.holder);
                continue;
            }
            if (attempt.outcome == Attempt::Outcome::Failed)
                return LockRefusal{LockRefusal::Reason::Unlockable, std::nullopt, attempt.failure,
                                   folder};
            if (Clock::now() >= deadline)
                return LockRefusal{LockRefusal::Reason::Busy, holder,
                                   Failure::WithSystemNumber(Failure::Reason::Busy, 0)};
            std::this_thread::sleep_for(kPoll);
        }
    }
    lock->StartBeating();
    return std::unique_ptr<SaveLock>(std::move(lock));
}

Result<std::unique_ptr<SaveLock>, LockRefusal> TakeSaveLock(const std::vector<std::string>& files,
                                                            std::chrono::milliseconds wait)
{
    std::vector<fs::path> paths;
    for (const std::string& file : files)
        paths.push_back(platform::SystemPath(file));
    return TakeSaveLockOf(paths, wait);
}

} // namespace storage
