#pragma once

#include "IniFile.h"
#include "Result.h"

#include <string>
#include <vector>

// Section and keys of the program's INI file, and the default names of what it names (the keys
// of the database INI file are those of the fields, SettingsFields.h). Czech names are code page
// 1250 bytes, as the files hold them.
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
} // namespace SettingsKeys

// Where the program is, which decides where its settings are: its folder, its own INI file
// (next to it, with its base name), and the program file itself, in code page 1250.
struct TProgram
{
    std::string Dir;
    std::string IniPath;
    std::string ExecutablePath;
    // Other programs that keep their settings in IniPath (the dialog, when dbsetup-cli runs): a
    // save must not write over them either.
    std::vector<std::string> OtherExecutablePaths{};
};

// The program's folder cannot hold its settings files: the system cannot tell where the program
// is, or the code page, in which every path of dbsetup is held, cannot hold the folder's (or the
// program's) name.
struct TUnusableProgramFolder
{
    // The folder as far as the system spells it, in UTF-8; empty when even that is unknown.
    std::string spelled;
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
};

namespace Settings {

// The dialog's program file, without the extension the system gives it; its INI file is named
// after it.
inline constexpr const char* kDialogProgramName = "dbsetup";

// This program: its folder and INI file, or why they cannot be used.
base::Result<TProgram, TUnusableProgramFolder> ThisProgram();

// The settings of the dialog beside this program, for dbsetup-cli: its INI file, as ProgramOfIni.
base::Result<TProgram, TUnusableProgramFolder> DialogBesideThisProgram();

// The settings whose program INI file is iniPath (a full path), for this program when it is a
// front end of another one, as dbsetup-cli is of the dialog: the folder is the INI file's, and the
// program named after the INI file beside it (with or without ".exe") is kept from being written
// over as this one is.
base::Result<TProgram, TUnusableProgramFolder> ProgramOfIni(const std::string& iniPath);

// What the program INI file says (programIni, its content), with the defaults and bare file
// names resolved into the program's folder.
TSettingsLocation LoadSettingsLocation(const TProgram& program, const IniView& programIni);

// The computer's name and " - " when the section carries it, else empty; asks anew each time.
std::string SectionPrefix(const TSettingsLocation& location);
// The section of the database INI file the settings live in: SectionPrefix and the name.
std::string DatabaseSection(const TSettingsLocation& location);

// The five keys of section Ini as a save writes them back: as they were read, so that a missing
// Adresa or Passw stays empty rather than turning into the default name.
std::vector<TIniValue> SaveSettingsLocation(const TSettingsLocation& location);

} // namespace Settings
