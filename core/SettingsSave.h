#pragma once

#include "Recovery.h"
#include "Result.h"
#include "SaveLock.h"
#include "SettingsFiles.h"
#include "WriteChecks.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Why a save writes nothing at all: found before its first write.
struct TSaveRefusal
{
    // The settings' own reasons; the refusals of storage come as storage gives them.
    enum class Reason {
        RefusedAtStart,   // the file was not read when the program started (failure says why)
        Unreadable,       // the file cannot be read now (failure says why)
        Aliased,          // file and other lead to one and the same file
        SectionName,      // the section, name, could never be read back from the file
        ChangedMeanwhile, // another program kept changing the file while the save wrote it
        UntrustedValue,   // key name of the program INI file was read cut short
        Cancelled,        // the user chose not to save over values another program changed
    };
    // Why: the settings' reason, storage's refusal to write the file, its refusal of the save
    // lock, or an interrupted save of the same files that could not be settled.
    std::variant<Reason, storage::WriteRefusal, storage::LockRefusal,
                 storage::RecoveryReport::Unsettled>
        why;
    // The file it is about; none for the lock, an unsettled save (which names its own file) and
    // a cancelled save.
    std::optional<TNamedFile> file = std::nullopt;
    // Aliased: the other name of the same file.
    std::optional<TNamedFile> other = std::nullopt;
    // SectionName: the section; UntrustedValue: the key.
    std::string name = {};
    // RefusedAtStart and Unreadable: why the file could not be read.
    std::optional<base::Failure> failure = std::nullopt;

    bool Is(Reason reason) const
    {
        const Reason* own = std::get_if<Reason>(&why);
        return own && *own == reason;
    }
    const storage::WriteRefusal* Write() const { return std::get_if<storage::WriteRefusal>(&why); }
    const storage::LockRefusal* Lock() const { return std::get_if<storage::LockRefusal>(&why); }
};

// A save whose writing failed: every file is as it was before the save, or, when even putting
// them back failed (putBackLater), will be after the next start.
struct TWriteFailure
{
    // The file whose write failed; empty when the journal could not be kept.
    std::string path;
    base::Failure failure;
    bool passwordFile = false;
    // The folders tried for the journal, when none could take it.
    std::vector<std::string> journalFolders;
    bool putBackLater = false;
};

// Why a save did not happen: refused before anything was written, or failed while writing.
using TSaveProblem = std::variant<TSaveRefusal, TWriteFailure>;

// What a save did.
struct TSaveReport
{
    // The values that differ from what the files held, by their keys (TFieldSpec::key).
    std::vector<std::string> changedFields;
    // Whether any file was written; a file that holds its new content already keeps even its
    // time stamps.
    bool written = false;
    // The files written (or, in a dry run, to be written), in the order a save writes them.
    std::vector<std::string> writtenFiles;
    // What the save found of an earlier, interrupted save of the same files, and settled first.
    storage::RecoveryReport recovered;
    // Locks of saves whose holders had died, which this save took over.
    std::vector<storage::LockHolder> takenOver = {};
};

// A value another program changed in the files after the settings were read, which the user did
// not change: a save would put back what it read.
struct TConflict
{
    TField field;
    // What the files hold now, and what the save would write instead; empty for the password,
    // which is never shown.
    std::string theirs;
    std::string shown;
};

// What a save does with the values of such conflicts.
enum class TConflictAnswer {
    KeepTheirs, // the other program's values stay, the user's changes are written
    Overwrite,  // every value is written as the fields show it
    Cancel,     // nothing is saved
};
using TConflictQuestion = std::function<TConflictAnswer(const std::vector<TConflict>&)>;

namespace Settings {

// Names of a save that lead to one and the same file where a save would destroy one of them: the
// password file, written whole, and any other of the files or the program itself; an INI file and
// the program. Each such pair once. The two INI files may be one: INI writes go key by key.
std::vector<TSaveRefusal> AliasedFiles(const TSettings& settings);

// The files a save writes that this user may not change (or create), without writing anything:
// told when the program starts, since a save would be refused.
std::vector<TSaveRefusal> UnwritableFiles(const TSettings& settings);

// The values of fields that differ from those of settings, by their names.
std::vector<std::string> ChangedFields(const TSettings& settings, const TFieldTexts& fields);

// Every check that can refuse the save of fields, in the order a save would meet them, on what
// the files held when settings were read; nothing is written. A save that passes either writes
// everything or meets a failure of the system underneath (the disk, a device).
base::Result<void, TSaveRefusal> CheckSave(const TSettings& settings, const TFieldTexts& fields);

// What a save would do now: every check on what the files hold now, and which values and files
// it would change; nothing is written (a dry run).
base::Result<TSaveReport, TSaveRefusal> PlanSaveNow(const TSettings& settings,
                                                    const TFieldTexts& fields);

// Saves fields under the save lock (storage/SaveLock.h), with the signals that would end the
// process held until the writes are done. Under the lock an interrupted save of the same files is
// settled first, the files are read again, and every check of CheckSave runs on what they hold now;
// then the program's INI file, the database INI file and the password file are written as one
// transaction, each keeping every byte the save does not change.
// Values another program changed meanwhile are never written back silently: where the files hold
// another value than settings read for a field that fields do not change, ask decides (it is
// asked under the lock, so that nothing changes the files meanwhile); without ask, the other
// program's values stay.
base::Result<TSaveReport, TSaveProblem> SaveSettings(const TSettings& settings,
                                                     const TFieldTexts& fields,
                                                     const TConflictQuestion& ask = {});

} // namespace Settings
