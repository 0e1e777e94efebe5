#pragma once

#include "JournalFormat.h"
#include "JournalStore.h"
#include "Result.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Where this user's journals of saves live, and the journal a save keeps while it writes.
namespace storage {

// No folder could take the journal: the folders tried, as the user would look for them, and the
// last reason.
struct JournalRefusal
{
    std::vector<std::string> folders;
    base::Failure failure;
};

// The journal of a save, held by it while it writes, so that no other dbsetup takes it for the
// leftover of one that was cut off.
class SaveJournal
{
public:
    // Keeps journal in the first of this user's journal folders that can take it: the state
    // folder, else a private temporary folder that is there, else a new one. Flushed to the disk
    // before it appears.
    static base::Result<SaveJournal, JournalRefusal> Begin(const JournalFormat::Journal& journal);

    // The save is complete, or put back: the journal goes.
    base::Result<> End();

private:
    explicit SaveJournal(std::unique_ptr<platform::JournalStore::HeldFile> file)
        : file_(std::move(file))
    {
    }

    std::unique_ptr<platform::JournalStore::HeldFile> file_;
};

// The folders this user's journals may be in, for looking: the state folder's and the private
// temporary folders.
std::vector<std::filesystem::path> JournalFolders();

// The folder for what the user is to find after a start: old contents of files that others
// changed after an interrupted save, damaged journals. Made where missing.
base::Result<std::filesystem::path> KeptFolder();

} // namespace storage
