#pragma once

#include "Result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One save at a time of the same files, on this computer and on every other that reaches them:
// settings often sit on a share that the computers of a whole office use.
namespace storage {

// Who holds the lock of a save, in code page 1250 for telling the user.
struct LockHolder
{
    std::string user;
    std::string computer;
    // Since when, in seconds since 1970 (UTC).
    std::int64_t since = 0;

    friend bool operator==(const LockHolder&, const LockHolder&) = default;
};

// Why the lock could not be taken.
struct LockRefusal
{
    enum class Reason {
        // Another save held it all the time the save waited; holder is who, where a lock file
        // tells it (a byte-range lock does not).
        Busy,
        // It cannot be taken at all (failure says why): no save goes ahead unlocked.
        Unlockable,
    };
    Reason reason = Reason::Busy;
    std::optional<LockHolder> holder;
    base::Failure failure = base::Failure::Unexpected();
    // Unlockable: the folder whose files could not be locked, for the user to look at.
    std::filesystem::path folder = {};
};

// How long a save waits for another one to end. A save takes a fraction of a second; one that
// holds the lock longer is waiting for its user to answer a question.
inline constexpr std::chrono::milliseconds kSaveLockWait{10000};

// The lock of a save, held while the object lives. Beside each folder's files it is a lock file,
// created atomically, naming the holder and kept alive by its beat; in a folder where this user
// may create no file, a byte-range lock on each settings file itself, outside its content, which
// servers enforce for every client that asks. The files stay readable and writable for anyone.
class SaveLock
{
public:
    virtual ~SaveLock() = default;
    // Lock files this save took over from holders that had died: a process that no longer runs on
    // this computer, or, on another computer, a beat that stood still.
    virtual const std::vector<LockHolder>& TakenOver() const = 0;
};

// Takes the lock of the files (code page 1250 paths, or as the system names them), waiting up to
// wait for another save that holds it. A lock whose holder died is taken over; one whose holder
// lives is never broken.
base::Result<std::unique_ptr<SaveLock>, LockRefusal>
TakeSaveLock(const std::vector<std::string>& files, std::chrono::milliseconds wait = kSaveLockWait);
base::Result<std::unique_ptr<SaveLock>, LockRefusal>
TakeSaveLockOf(const std::vector<std::filesystem::path>& files, std::chrono::milliseconds wait);

// The name of the lock file in each folder of the files of a save.
inline constexpr const char* kLockFileName = ".dbsetup.lock";

} // namespace storage
