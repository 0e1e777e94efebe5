#pragma once

#include "Result.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where this user keeps what outlives a process (the journals of saves, the copies of old
// contents it keeps for the user), and files there that whole journals only ever appear as and
// that one process holds at a time. Which folder a journal goes to, and what it holds, is
// storage's decision; this is only what the system provides for it.
namespace platform::JournalStore {
using base::Result;

// This user's own folder for dbsetup's state ($XDG_STATE_HOME/dbsetup or
// ~/.local/state/dbsetup, %LOCALAPPDATA%\dbsetup), whether or not it exists yet; nothing when
// the user has no home to hold it.
std::optional<std::filesystem::path> StateFolder();

// Folders of this user's own in the system's place for temporary files that outlive a restart,
// for when the state folder cannot take a file (no home, a full or read-only home, a quota): on
// POSIX private folders under /var/tmp with unpredictable names, found again by their owner and
// mode, never by their name alone, so that no other user can make or block one; on Windows the
// user's own temporary folder. Those there are now, and a new one.
std::vector<std::filesystem::path> TemporaryFolders();
Result<std::filesystem::path> NewTemporaryFolder();

// Makes folder (and the folders above it) where missing, for this user alone; refused when it is
// not, or no longer, a folder of this user's that no one else may change.
Result<> MakePrivateFolder(const std::filesystem::path& folder);
// Whether folder is a folder of this user's that no one else may change: only there are files
// taken for journals, since a journal puts content back into files.
bool IsPrivateFolder(const std::filesystem::path& folder);

// A journal file that this process holds: another process that tries to hold it meanwhile is
// told Busy. Dropping it releases it and leaves it in place.
class HeldFile
{
public:
    virtual ~HeldFile() = default;
    // Removes the file, then releases it.
    virtual Result<> Remove() = 0;
};

// A new journal file in folder (a private folder) holding bytes: flushed to the disk before it
// appears under its name, held from the start.
Result<std::unique_ptr<HeldFile>> CreateIn(const std::filesystem::path& folder,
                                           std::string_view bytes);

// The journal files in folder: regular files named as journals; nothing else there is opened,
// and no entry makes this wait (a FIFO, a device, a link).
std::vector<std::filesystem::path> ListIn(const std::filesystem::path& folder);

struct Held
{
    std::unique_ptr<HeldFile> file;
    std::string bytes;
};
// Holds the journal file at path and reads it; Busy while another process holds it.
Result<Held> Hold(const std::filesystem::path& path);
// Reads the journal file at path without holding it (one another process holds).
Result<std::string> Peek(const std::filesystem::path& path);

// Moves the journal file at path into folder (a private folder) under name, for the user to find.
Result<std::filesystem::path> MoveTo(const std::filesystem::path& path,
                                     const std::filesystem::path& folder, const std::string& name);

} // namespace platform::JournalStore
