#pragma once

#include "Failure.h"

#include <optional>
#include <string>
#include <vector>

// A settings file that was there but was refused for reading when the settings were loaded:
// no regular file, or too large to be a settings file (platform::ReadingRefusal).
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
    // database INI file, password file. They read as defaults, and no save writes them, since
    // that would replace what was never read.
    std::vector<TRefusedFile> RefusedFiles;
};

// Filled once while the settings form is created; only read afterwards.
extern TSettingsLocation SettingsLocation;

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

// The program's folder when its settings files cannot be found there: the system cannot tell
// where the program is, or the code page, in which every path of dbsetup is held, cannot hold
// the folder's (or the program's) name. The folder as far as the system spells it, in UTF-8;
// empty when even that is unknown. Nothing when the folder can be used.
std::optional<std::string> UnusableProgramFolder();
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
// Writes the five keys of section Ini; throws IniWriteError, keys before the failure stay written.
void SaveSettingsLocation();
