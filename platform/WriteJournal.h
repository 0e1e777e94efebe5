#pragma once

#include "Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The old content of a file about to be written in place, kept in this user's journal folder
// until the write is complete and flushed. A write that fails is undone by its writer, which
// still holds the old content; one that never ended (a killed process, a power cut) is undone at
// the next start by RecoverInterruptedWrites. The journal is held by its writer while it lives,
// so that no other dbsetup takes it for the leftover of a killed one.
class WriteJournal
{
public:
    // Keeps oldContent of the file at target (a path as the system names it) before the first
    // byte of newContent goes into it. Nothing is written to target when this fails.
    static Result<std::unique_ptr<WriteJournal>>
    Begin(const std::string& target, std::string_view oldContent, std::string_view newContent);
    virtual ~WriteJournal() = default;
    // The write is complete, or undone: the journal goes.
    virtual Result<> End() = 0;
};

// Puts back the old content of every file whose write in place this user began and never ended,
// unless the file holds the new content in full; the paths of the files put back, as the system
// names them. Run before anything is read.
std::vector<std::string> RecoverInterruptedWrites();

} // namespace platform
