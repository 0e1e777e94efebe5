#pragma once

#include "Result.h"

#include <string>
#include <vector>

// What a start does with the journals of saves that were cut off (a kill, a crash, a power cut):
// each file of such a save that holds what the save's own writes can have left, its new content
// or a mixture of old and new, gets its old content back, so that the save's files are all as
// before. A file that holds anything else is someone's later work and stays; its old content is
// kept for the user. A journal goes only once its question is settled.
namespace storage {

struct RecoveryReport
{
    // Files put back as they were before the save (code page 1250).
    std::vector<std::string> putBack;
    // Files that someone changed after the save was cut off; copy holds their old content.
    struct Changed
    {
        std::string path;
        std::string copy;
    };
    std::vector<Changed> changedMeanwhile;
    // Files that could not be looked at or put back now (a share not mounted yet, no rights, a
    // full disk, another dbsetup working on it): their journal stays for the next start, and
    // nothing may read or write them meanwhile.
    struct Unsettled
    {
        std::string path;
        base::Failure failure;
    };
    std::vector<Unsettled> unsettled;
    // Journals whose content was damaged: set aside where the user can find them (copy), with
    // the files they named when even that could be read.
    struct Damaged
    {
        std::vector<std::string> paths;
        std::string copy;
    };
    std::vector<Damaged> damaged;

    bool Empty() const
    {
        return putBack.empty() && changedMeanwhile.empty() && unsettled.empty() && damaged.empty();
    }
    void Add(RecoveryReport other);
};

// Settles every journal of this user, each under the save lock of its files. A journal another
// dbsetup holds (saving, or settling it), or files another save has locked, are waited for a few
// seconds; if they are still held, the files are unsettled.
RecoveryReport SettleInterruptedSaves();

// The same for the journals that name one of files (code page 1250 paths): a save runs it under
// its lock before it writes, so that it never writes over a file an old journal would put back
// later.
RecoveryReport SettleInterruptedSavesOf(const std::vector<std::string>& files);

} // namespace storage
