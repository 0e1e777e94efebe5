#pragma once

#include "Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writing the files of a save as one transaction: afterwards, and after a crash at any moment
// once the next start has run, every file holds its new content or every file its old one.
namespace storage {

// A file to write, and what it is to hold.
struct FileChange
{
    // The file, in code page 1250; a symbolic link is followed, and the file it leads to
    // written, so that the link stays.
    std::string path;
    std::string content;
    // What the new content was worked out from, where that matters: a file that holds anything
    // else when it is to be written is not written (Changed). Nothing: whatever it holds. The
    // content is the caller's, which outlives the write: a large file is not copied for it.
    struct Basis
    {
        bool existed = false;
        std::string_view content;
    };
    std::optional<Basis> basis;
};

// Why a transaction wrote nothing, or put back what it had written.
struct WriteFailure
{
    enum class Reason {
        // A file could not be opened, read, reserved for or written: failure says why.
        File,
        // A file no longer holds the content the change was worked out from.
        Changed,
        // No folder could take the journal (folders lists those tried).
        Journal,
    };
    Reason reason = Reason::File;
    // The file it was about (code page 1250); empty for the journal.
    std::string path;
    base::Failure failure = base::Failure::Unexpected();
    std::vector<std::string> folders;
    // The files written before the failure could not all be put back (the disk failed too):
    // their journal stays, and the next start puts them back.
    bool putBackLater = false;
};

// Writes the files, each in its order, as one transaction. A file that holds its new content
// already is not touched at all. A file is replaced (its new content written to a new file of
// its folder, then renamed over it), or written in place where a replacement could not keep what
// the file is (the folder takes no new file, a second hard link, an owner this user cannot
// give); room for every file is reserved before the first write. When more than one file is
// written, or any in place, each file's old and new content first go to a journal in this user's
// own folder; a failed write then puts back the files written before it, and a save cut off is
// put back at the next start (Recovery.h). Nothing is written when a file cannot be opened, read
// or reserved for, or the journal cannot be kept.
base::Result<void, WriteFailure> WriteFiles(const std::vector<FileChange>& changes);

// One file as a transaction of its own, whatever it holds now.
base::Result<> WriteFile(const std::string& path, const std::string& content);

} // namespace storage
