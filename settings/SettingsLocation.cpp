#include "settings/SettingsLocation.h"

#include "common/CommonUtils.h"
#include "platform/Platform.h"
#include "settings/IniFile.h"

TSettingsLocation SettingsLocation;

namespace {

std::string InDirectory(const std::string& directory, const std::string& fileName)
{
    return directory + platform::DirectorySeparator() + fileName;
}

// A bare file name lies next to the program; anything with a directory part is taken as it is,
// relative or not.
std::string ResolveNextToProgram(const std::string& programDir, const std::string& path)
{
    if (path.find(platform::DirectorySeparator()) != std::string::npos)
        return path;
    return InDirectory(programDir, path);
}

std::string OrDefault(const std::string& value, const char* defaultValue)
{
    return value.empty() ? std::string(defaultValue) : value;
}

} // namespace

TSettingsLocation ReadSettingsLocation(const std::string& programDir,
                                       const std::string& programIniPath)
{
    using namespace SettingsKeys;
    TSettingsLocation location;
    location.ProgramIniPath = programIniPath;

    const IniFile programIni(location.ProgramIniPath);
    location.DatabaseIniName = programIni.ReadText(kIniSection, kAdresa, "");
    location.PasswordFileName = programIni.ReadText(kIniSection, kPassw, "");
    location.SectionName = programIni.ReadText(kIniSection, kSekce, "");
    location.LimitsEnabled = programIni.ReadSwitch(kIniSection, kBin, false);
    location.ComputerNameInSection =
        programIni.ReadSwitch(kIniSection, kComputerNameInSection, false);

    location.DatabaseIniPath =
        ResolveNextToProgram(programDir, OrDefault(location.DatabaseIniName, kDefaultDatabaseIni));
    location.PasswordFilePath = ResolveNextToProgram(
        programDir, OrDefault(location.PasswordFileName, kDefaultPasswordFile));
    location.SectionName = OrDefault(location.SectionName, kDefaultSectionName);
    return location;
}

void LoadSettingsLocation()
{
    const std::string programDir = CommonUtils::ProgramDir();
    const std::string programIniPath =
        InDirectory(programDir, CommonUtils::FileBaseName(platform::ExecutablePath()) + ".ini");
    SettingsLocation = ReadSettingsLocation(programDir, programIniPath);
}

std::string SectionPrefix()
{
    if (!SettingsLocation.ComputerNameInSection)
        return {};
    return CommonUtils::ComputerName() + " - ";
}

void SaveSettingsLocation()
{
    using namespace SettingsKeys;
    IniFile programIni(SettingsLocation.ProgramIniPath);
    // Adresa and Passw go back as they were read, so an empty key stays empty rather than
    // turning into the default name.
    programIni.WriteText(kIniSection, kAdresa, SettingsLocation.DatabaseIniName);
    programIni.WriteText(kIniSection, kPassw, SettingsLocation.PasswordFileName);
    programIni.WriteText(kIniSection, kSekce, SettingsLocation.SectionName);
    programIni.WriteSwitch(kIniSection, kBin, SettingsLocation.LimitsEnabled);
    programIni.WriteSwitch(kIniSection, kComputerNameInSection,
                           SettingsLocation.ComputerNameInSection);
}
