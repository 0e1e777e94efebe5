#pragma once

#include "Result.h"
#include "WriteAccess.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What OK saves, in code page 1250, as the fields show it.
struct TFieldTexts
{
    std::string host;
    std::string user;
    std::string password;
    std::string database;
    std::int32_t maxSegment = 0;
    std::int32_t minZip = 0;
};

// Why a save writes nothing at all: found before its first write.
struct TSaveRefusal
{
    enum class Reason {
        RefusedAtStart, // the file was not read when the program started (failure says why)
        NotAFile,       // a folder, a FIFO or a device stands where the file should be
        MissingFolder,  // the folder the file should be in is not there
        Unreadable,     // the file cannot be read now (failure says why)
        Aliased,        // path and other lead to one and the same file
        SectionName,    // the section, other, could never be read back from the file
        TooLarge,       // the file would grow past the size of any settings file
        FileSizeLimit,  // the file would grow past this process's file size limit
        NotWritable,    // this user may not change or create the file (access says who may)
        Busy,           // another program saves the same files and did not finish in time
        Unlockable,     // the files could not be locked for the save (failure says why)
    };
    Reason reason;
    std::string path;
    std::string other;
    std::optional<platform::Failure> failure;
    std::optional<platform::WriteAccess> access;
};

// A write of a save that failed; the writes before it stay written.
struct TWriteFailure
{
    std::string path;
    platform::Failure failure;
    bool passwordFile = false;
};

namespace SettingsForm {

// The files a save writes: the program's INI file, the database INI file, the password file.
std::vector<std::string> SavedFiles();

// Files that are one and the same under two of the names a save uses (the program itself among
// them): each such pair once.
std::vector<TSaveRefusal> AliasedFiles();

// The files a save writes that this user may not change (or create), without writing anything:
// told when the program starts, since a save would be refused.
std::vector<TSaveRefusal> UnwritableFiles();

// Every check that can refuse the save of fields, in the order a save would meet them; nothing is
// written. A save that passes either writes everything or meets a failure of the system
// underneath (the disk, a device).
platform::Result<void, TSaveRefusal> CheckSave(const TFieldTexts& fields);

// Saves fields under the save lock (SaveLock.h), with the signals that would end the process
// held until the writes are done: refused, with nothing written, by whatever CheckSave finds
// once no other saver can change the files, and by another saver that does not finish in time.
// Otherwise it writes the program's INI file, the database INI file (each in one write) and the
// password file; a failed INI write ends the save there. The failures, in the order they came.
platform::Result<std::vector<TWriteFailure>, TSaveRefusal> SaveSettings(const TFieldTexts& fields);

} // namespace SettingsForm
