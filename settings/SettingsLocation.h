#pragma once

#include "Result.h"

#include <optional>
#include <string>
#include <vector>

// A settings file that was there but is not read, and so never written by a save, since that
// would replace what was never read: no regular file (a folder, a FIFO, a device), too large to
// be a settings file, or one the system would not let us read.
struct TRefusedFile
{
    std::string Path;
    platform::Failure Refusal;
};

// Where the database settings live, as the program's own INI file says.
struct TSettingsLocation
{
    std::string DatabaseIniName;  // key Adresa as read; may be empty
    std::string PasswordFileName; // key Passw as read; may be empty
    std::string DatabaseIniPath;  // never empty after loading
    std::string PasswordFilePath; // never empty after loading
    std::string SectionName;      // key Sekce, or "Databáze"
    bool LimitsEnabled = false;
    bool ComputerNameInSection = false;
    std::string ProgramIniPath;
    // Of the three files above, those refused for reading, in the order program INI file,
    // database INI file, password file, each once whatever names it. They read as defaults.
    std::vector<TRefusedFile> RefusedFiles;
};

// The program's folder cannot hold its settings files: the system cannot tell where the program
// is, or the code page, in which every path of dbsetup is held, cannot hold the folder's (or the
// program's) name.
struct TUnusableProgramFolder
{
    // The folder as far as the system spells it, in UTF-8; empty when even that is unknown.
    std::string spelled;
};

// Section and keys of the program's INI file, and the database INI file's keys. Czech names are
// code page 1250 bytes, as the files hold them.
namespace SettingsKeys {
inline constexpr const char* kIniSection = "Ini";
inline constexpr const char* kAdresa = "Adresa";
inline constexpr const char* kPassw = "Passw";
inline constexpr const char* kSekce = "Sekce";
inline constexpr const char* kBin = "Bin";
// "Jméno počítače v hlavičce"
inline constexpr const char* kComputerNameInSection = "Jm\xE9no po\xE8\xEDta\xE8"
                                                      "e v hlavi\xE8"
                                                      "ce";
// "Databáze"
inline constexpr const char* kDefaultSectionName = "Datab\xE1ze";
inline constexpr const char* kDefaultDatabaseIni = "DB.ini";
inline constexpr const char* kDefaultPasswordFile = "DB.dat";

inline constexpr const char* kHost = "Host";
inline constexpr const char* kUser = "User";
inline constexpr const char* kDatabase = "Database";
inline constexpr const char* kMaxSegmentSQL = "MaxSegmentSQL";
inline constexpr const char* kMinZip = "MinZip";
} // namespace SettingsKeys

namespace SettingsForm {

// Filled once while the settings form is created; only read afterwards.
extern TSettingsLocation SettingsLocation;

// The program's folder, where its settings files are found.
platform::Result<std::string, TUnusableProgramFolder> ProgramFolder();
// The program's INI file sits next to the executable and has its base name.
void LoadSettingsLocation();
// What the program INI file at programIniPath says; bare file names resolve into programDir.
TSettingsLocation ReadSettingsLocation(const std::string& programDir,
                                       const std::string& programIniPath);
// Why the file at path was refused for reading when the settings were loaded; nothing when it
// was not.
std::optional<platform::Failure> RefusalOf(const std::string& path);
// The computer's name and " - " when the section carries it, else empty; asks anew each time.
std::string SectionPrefix();
// A settings file and the copy of it that Windows made for older programs under the user's
// VirtualStore, which such a program reads instead of the file.
struct TVirtualStoreCopy
{
    std::string Path;
    std::string Copy;
};
// The VirtualStore copies of the three files there are.
std::vector<TVirtualStoreCopy> VirtualStoreCopies();

// The section of the database INI file the settings live in.
std::string DatabaseSection();
// Writes the five keys of section Ini, as they were read, so that a missing Adresa or Passw stays
// empty rather than turning into the default name.
platform::Result<> SaveSettingsLocation();

} // namespace SettingsForm
