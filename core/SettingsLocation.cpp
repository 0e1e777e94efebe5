/*
 * Finds where a program's settings live, first its folder and INI file, then the files and section
 * which that INI file names. ThisProgram, DialogBesideThisProgram and ProgramOfIni yield a
 * TProgram; LoadSettingsLocation joins it with the INI content into a TSettingsLocation.
 * DatabaseSection and SaveSettingsLocation then need only that location. Nothing is kept between
 * calls here.
 */
#include "SettingsLocation.h"

#include "CommonUtils.h"
#include "PathRules.h"
#include "Platform.h"

namespace Settings {
namespace {

std::string InDirectory(const std::string& directory, const std::string& fileName)
{
    return PathRules::InFolder(directory, fileName, platform::DirectorySeparator());
}

// A bare file name lies next to the program; anything with a directory part is taken as it is,
// relative or not.
std::string ResolveNextToProgram(const std::string& programDir, const std::string& path)
{
    if (PathRules::HasFolderPart(path, platform::DirectorySeparator()))
        return path;
    return InDirectory(programDir, path);
}

// The INI file of a program in dir, by the name of its file without the extension: beside it,
// named after it.
std::string ProgramIniPath(const std::string& dir, const std::string& programName)
{
    return InDirectory(dir, programName + ".ini");
}

std::string OrDefault(const std::string& value, const char* defaultValue)
{
    // A missing key and an empty one end up alike, since the callers read with "" as the fallback.
    return value.empty() ? std::string(defaultValue) : value;
}

} // namespace

base::Result<TProgram, TUnusableProgramFolder> ThisProgram()
{
    const std::string executable = platform::ExecutablePath();
    // An empty path means failure; the path as spelled then serves only to name the folder in the
    // error.
    if (executable.empty())
        return TUnusableProgramFolder{CommonUtils::PathDir(platform::ExecutablePathAsSpelled())};
    const std::string dir = CommonUtils::ProgramDir();
    return TProgram{dir, ProgramIniPath(dir, CommonUtils::FileBaseName(executable)), executable};
}

base::Result<TProgram, TUnusableProgramFolder> DialogBesideThisProgram()
{
    const std::string dir = CommonUtils::ProgramDir();
    return ProgramOfIni(ProgramIniPath(dir, kDialogProgramName));
}

base::Result<TProgram, TUnusableProgramFolder> ProgramOfIni(const std::string& iniPath)
{
    const std::string executable = platform::ExecutablePath();
    // This tests the running program, not the one iniPath belongs to: its own path must be known
    // for AliasedFiles to keep a save off it.
    if (executable.empty())
        return TUnusableProgramFolder{CommonUtils::PathDir(platform::ExecutablePathAsSpelled())};
    const std::string dir = CommonUtils::PathDir(iniPath);
    // The program whose INI file it is, by the rule that names the INI file after the program.
    const std::string owner = InDirectory(dir, CommonUtils::FileBaseName(iniPath));
    // For an INI file dbsetup.ini the owners are dbsetup and dbsetup.exe in its folder; neither is
    // checked for existence.
    return TProgram{dir, iniPath, executable, {owner, owner + ".exe"}};
}

TSettingsLocation LoadSettingsLocation(const TProgram& program, const IniView& programIni)
{
    using namespace SettingsKeys;
    TSettingsLocation location;
    location.ProgramIniPath = program.IniPath;
    location.DatabaseIniName = programIni.ReadText(kIniSection, kAdresa, "");
    location.PasswordFileName = programIni.ReadText(kIniSection, kPassw, "");
    location.SectionName = programIni.ReadText(kIniSection, kSekce, "");
    location.LimitsEnabled = programIni.ReadSwitch(kIniSection, kBin, false);
    location.ComputerNameInSection =
        programIni.ReadSwitch(kIniSection, kComputerNameInSection, false);

    // The default goes into the path only. With Adresa empty, DatabaseIniName stays empty while
    // the path ends in DB.ini.
    location.DatabaseIniPath =
        ResolveNextToProgram(program.Dir, OrDefault(location.DatabaseIniName, kDefaultDatabaseIni));
    location.PasswordFilePath = ResolveNextToProgram(
        program.Dir, OrDefault(location.PasswordFileName, kDefaultPasswordFile));
    // Here the default replaces the value read, so a save writes it out for a missing Sekce.
    location.SectionName = OrDefault(location.SectionName, kDefaultSectionName);
    return location;
}

std::string SectionPrefix(const TSettingsLocation& location)
{
    if (!location.ComputerNameInSection)
        return {};
    return CommonUtils::ComputerName() + " - ";
}

std::string DatabaseSection(const TSettingsLocation& location)
{
    // Computer PC1 and name Data give "PC1 - Data", or just "Data" with the switch off.
    return SectionPrefix(location) + location.SectionName;
}

std::vector<TIniValue> SaveSettingsLocation(const TSettingsLocation& location)
{
    using namespace SettingsKeys;
    // The names go back, not the resolved paths, which would tie the INI file to the program's
    // present folder.
    return {
        {kAdresa, location.DatabaseIniName},
        {kPassw, location.PasswordFileName},
        {kSekce, location.SectionName},
        {kBin, IniFile::SwitchText(location.LimitsEnabled)},
        {kComputerNameInSection, IniFile::SwitchText(location.ComputerNameInSection)},
    };
}

} // namespace Settings
