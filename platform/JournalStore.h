#pragma once

#include "FileIdentity.h"
#include "Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the write journal needs of the operating system: this user's journal folders, files there
// that only whole journals appear as and that one process holds at a time, and the plain write
// in place that puts an old content back. Paths here are as the system names them.
namespace platform::JournalStore {

// A journal file that this process holds: another process that tries to hold it meanwhile is
// told Busy. Dropping it releases it and leaves it in place.
class HeldFile
{
public:
    virtual ~HeldFile() = default;
    // Removes the journal file, then releases it.
    virtual Result<> Remove() = 0;
};

// The folders this user keeps journals in, in the order they are tried: a folder that cannot take
// a journal (missing and not creatable, full, over quota) gives way to the next.
std::vector<std::string> Folders();

// A new journal file in folder (made first where it is missing) holding bytes: flushed to the
// disk before it appears under its name, held from the start.
Result<std::unique_ptr<HeldFile>> CreateIn(const std::string& folder, std::string_view bytes);

// The journal files of this user in folder, each as a path.
std::vector<std::string> ListIn(const std::string& folder);

struct Held
{
    std::unique_ptr<HeldFile> file;
    std::string bytes;
};
// Holds the journal file at path and reads it; Busy while another process holds it.
Result<Held> Hold(const std::string& path);

// The identity of the file at path.
Result<FileIdentity> Identify(const std::string& path);

// The absolute form of path, so that a journal still finds its file from another folder.
Result<std::string> Absolute(const std::string& path);

// Writes content over the file at target: the whole content from its start, the file cut to its
// length, flushed to the disk.
Result<> WriteInPlace(const std::string& target, std::string_view content);

// The path in the code page dbsetup holds texts in, with '?' for what it cannot hold.
std::string AsText(const std::string& path);

} // namespace platform::JournalStore
