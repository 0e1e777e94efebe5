#include "SettingsLocation.h"

#include "CommonUtils.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "Platform.h"
#include "VirtualStore.h"

#include <algorithm>

namespace SettingsForm {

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

std::optional<platform::Failure> RefusalIn(const TSettingsLocation& location,
                                           const std::string& path)
{
    const auto refused = std::find_if(location.RefusedFiles.begin(), location.RefusedFiles.end(),
                                      [&](const TRefusedFile& file) { return file.Path == path; });
    return refused != location.RefusedFiles.end() ? std::optional(refused->Refusal) : std::nullopt;
}

// Why the file at path is not to be read: nothing for a readable file and for a missing one.
std::optional<platform::Failure> ReadingRefusal(const std::string& path)
{
    const platform::Result<std::string> content = platform::ReadWholeFile(path);
    if (content)
        return std::nullopt;
    if (platform::Files().Probe(path) == platform::PathKind::Missing)
        return std::nullopt;
    return content.error();
}

// Notes the file at path when it is refused for reading, once whatever names it.
void NoteIfRefused(TSettingsLocation& location, const std::string& path)
{
    if (RefusalIn(location, path))
        return;
    if (std::optional<platform::Failure> refusal = ReadingRefusal(path))
        location.RefusedFiles.push_back({path, *refusal});
}

} // namespace

TSettingsLocation ReadSettingsLocation(const std::string& programDir,
                                       const std::string& programIniPath)
{
    using namespace SettingsKeys;
    TSettingsLocation location;
    location.ProgramIniPath = programIniPath;
    NoteIfRefused(location, programIniPath);

    const IniFile programIni(programIniPath, RefusalIn(location, programIniPath));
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
    NoteIfRefused(location, location.DatabaseIniPath);
    NoteIfRefused(location, location.PasswordFilePath);
    return location;
}

platform::Result<std::string, TUnusableProgramFolder> ProgramFolder()
{
    if (platform::ExecutablePath().empty())
        return TUnusableProgramFolder{CommonUtils::PathDir(platform::ExecutablePathAsSpelled())};
    return CommonUtils::ProgramDir();
}

void LoadSettingsLocation()
{
    const std::string programDir = CommonUtils::ProgramDir();
    const std::string programIniPath =
        InDirectory(programDir, CommonUtils::FileBaseName(platform::ExecutablePath()) + ".ini");
    SettingsLocation = ReadSettingsLocation(programDir, programIniPath);
}

std::optional<platform::Failure> RefusalOf(const std::string& path)
{
    return RefusalIn(SettingsLocation, path);
}

std::string SectionPrefix()
{
    if (!SettingsLocation.ComputerNameInSection)
        return {};
    return CommonUtils::ComputerName() + " - ";
}

std::vector<TVirtualStoreCopy> VirtualStoreCopies()
{
    std::vector<TVirtualStoreCopy> copies;
    for (const std::string& path :
         {SettingsLocation.ProgramIniPath, SettingsLocation.DatabaseIniPath,
          SettingsLocation.PasswordFilePath}) {
        // Where the system cannot tell, there is nothing to tell the user either.
        const platform::Result<std::optional<std::string>> copy = platform::VirtualStoreCopy(path);
        if (copy && *copy)
            copies.push_back({path, **copy});
    }
    return copies;
}

std::string DatabaseSection()
{
    return SectionPrefix() + SettingsLocation.SectionName;
}

platform::Result<> SaveSettingsLocation()
{
    using namespace SettingsKeys;
    IniFile programIni(SettingsLocation.ProgramIniPath, RefusalOf(SettingsLocation.ProgramIniPath));
    const platform::ProfileValue values[] = {
        {kAdresa, SettingsLocation.DatabaseIniName},
        {kPassw, SettingsLocation.PasswordFileName},
        {kSekce, SettingsLocation.SectionName},
        {kBin, IniFile::SwitchText(SettingsLocation.LimitsEnabled)},
        {kComputerNameInSection, IniFile::SwitchText(SettingsLocation.ComputerNameInSection)},
    };
    return programIni.WriteTexts(kIniSection, values);
}

} // namespace SettingsForm
