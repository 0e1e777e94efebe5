#pragma once

#include "PasswordFileFormat.h"
#include "Result.h"
#include "SettingsFields.h"
#include "SettingsLocation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a file is to the settings: one of the three files a save writes, or a program whose files
// they are (this one, or the dialog beside dbsetup-cli), which a save must never write over.
enum class TFileRole { ProgramIni, DatabaseIni, PasswordFile, Program };

// A file as the settings name it: where they name it, and what it is to them.
struct TNamedFile
{
    TFileRole role;
    std::string path;
};

// A settings file as the program read it when it started: once, whole.
struct TSettingsFile
{
    TFileRole Role = TFileRole::ProgramIni;
    std::string Path;
    bool Exists = false;
    std::string Content;
    // Why the file was not read, and so is never written by a save, since that would replace
    // what was never read: no regular file (a folder, a FIFO, a device), too large to be a
    // settings file, one the system would not let us read, or one whose interrupted save could not
    // be settled (InterruptedSave).
    std::optional<base::Failure> Refusal;
    bool InterruptedSave = false;
};

// A settings file refused when the program started.
struct TRefusedFile
{
    TFileRole Role;
    std::string Path;
    base::Failure Refusal;
    // The file still has a journal of an interrupted save that could not be settled.
    bool InterruptedSave = false;
};

// Everything the program knows of its settings after it started: where they are, each file as
// read, and the values in them. Both front ends keep one and hand it to a save.
struct TSettings
{
    TProgram Program;
    TSettingsLocation Location;
    TSettingsFile ProgramIni;
    TSettingsFile DatabaseIni;
    TSettingsFile PasswordFile;
    // The section of the database INI file, with the computer's name as it was at the start.
    std::string Section;
    // The values as read; the limits as the file holds them (0 where it holds none), not yet
    // brought into their range.
    TFieldTexts Values;
    // The password file as decoded, and the key a save scrambles the password with.
    PasswordFileFormat::Decoded Password;
    std::int32_t PasswordKey = 0;
    // Keys of the program INI file (Adresa, Passw, Sekce) whose value was read at the length a
    // read gives at most: it may be cut short, and then names another file or section.
    std::vector<std::string> UntrustedKeys;
};

namespace Settings {

// Reads the settings of program: its INI file, then the database INI file and the password
// file it names, each once. Files in unsettled (paths of files whose interrupted save could not
// be settled, as storage names them) are not read.
TSettings ReadSettings(const TProgram& program, const std::vector<std::string>& unsettled = {});

// The same files read again as they are now, at the paths settings found them, and their values:
// where the settings live does not change once the program has started.
TSettings ReadFilesAgain(const TSettings& settings);

// The files refused when the program started, in the order program INI file, database INI
// file, password file, each once whatever names it.
std::vector<TRefusedFile> RefusedFiles(const TSettings& settings);

// The three files a save writes, in the order it writes them.
std::vector<const TSettingsFile*> SavedFiles(const TSettings& settings);

} // namespace Settings
