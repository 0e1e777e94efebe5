#pragma once

#include <string>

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

// The program's INI file sits next to the executable and has its base name.
void LoadSettingsLocation();
// What the program INI file at programIniPath says; bare file names resolve into programDir.
TSettingsLocation ReadSettingsLocation(const std::string& programDir,
                                       const std::string& programIniPath);
// The computer's name and " - " when the section carries it, else empty; asks anew each time.
std::string SectionPrefix();
// Writes the five keys of section Ini; throws IniWriteError, keys before the failure stay written.
void SaveSettingsLocation();
