#pragma once

#include "Recovery.h"
#include "SaveLock.h"
#include "SettingsFiles.h"
#include "SettingsSave.h"

#include <string>
#include <variant>
#include <vector>

// What the user is told of a start, or of a save that went through, each notice in a message of
// its own: the dialog shows it as a box, dbsetup-cli prints it as a line. The core decides what is
// told and in which order; the texts say it.
namespace Notices {

// Files put back as they were before an interrupted save: at the start (atStart), or by a save
// that settled an earlier one of the same files first.
struct FilesPutBack
{
    std::vector<std::string> files;
    bool atStart;
};

// Files someone changed after an interrupted save: they stayed, their old content was kept.
struct FilesChangedSince
{
    std::vector<storage::RecoveryReport::Changed> files;
};

// Journals of interrupted saves that were damaged, set aside.
struct DamagedJournals
{
    std::vector<storage::RecoveryReport::Damaged> journals;
};

// Files of interrupted saves that could not be settled now: neither read nor written.
struct FilesUnsettled
{
    std::vector<storage::RecoveryReport::Unsettled> files;
};

// A settings file that could not be read: its values are the defaults.
struct FileNotRead
{
    TRefusedFile file;
};

// Keys of the program INI file (programIni) read cut short.
struct ValuesCutShort
{
    std::vector<std::string> keys;
    std::string programIni;
};

// Names of the settings that lead to one file where a save would destroy one of them.
struct AliasedFiles
{
    std::vector<TSaveRefusal> pairs;
};

// A copy of a settings file that Windows made for older programs, which they read instead.
struct VirtualStoreCopy
{
    std::string file;
    std::string copy;
};

// Files this user may not change. restartOfferable: the system can start the program again with
// an administrator's rights; rightsNotGained: it was started again for them and has none.
struct UnwritableFiles
{
    std::vector<TSaveRefusal> files;
    bool restartOfferable = false;
    bool rightsNotGained = false;
};

// Lock files of saves whose holders had died, which a save took over.
struct LocksTakenOver
{
    std::vector<storage::LockHolder> holders;
};

} // namespace Notices

struct TNotice
{
    // An error is something that stands in the way of a save, or kept a file from being read; a
    // warning is something the user should check or knows best how to settle.
    enum class Kind { Warning, Error };
    Kind kind;
    std::variant<Notices::FilesPutBack, Notices::FilesChangedSince, Notices::DamagedJournals,
                 Notices::FilesUnsettled, Notices::FileNotRead, Notices::ValuesCutShort,
                 Notices::AliasedFiles, Notices::VirtualStoreCopy, Notices::UnwritableFiles,
                 Notices::LocksTakenOver>
        what;
    // A save would be refused for what it tells, and the refusal tells it again: a front end
    // that saves without showing the settings first may leave it to the refusal.
    bool refusesSave = false;
};

namespace Settings {

// What the journals of interrupted saves were settled into, in the order it is told.
std::vector<TNotice> RecoveryNotices(const storage::RecoveryReport& report, bool atStart);

// What a save that went through tells besides its success.
std::vector<TNotice> SaveNotices(const TSaveReport& report);

} // namespace Settings
