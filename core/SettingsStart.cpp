#include "SettingsStart.h"

#include "Elevation.h"
#include "VirtualStore.h"

namespace Settings {
namespace {

std::vector<std::string> UnsettledPaths(const storage::RecoveryReport& report)
{
    std::vector<std::string> paths;
    for (const storage::RecoveryReport::Unsettled& file : report.unsettled)
        paths.push_back(file.path);
    return paths;
}

// The VirtualStore copies of the files the companion reads; dbsetup's own INI file is read by
// dbsetup alone, which is never virtualised.
std::vector<TVirtualStoreCopy> VirtualStoreCopies(const TSettingsLocation& location)
{
    std::vector<TVirtualStoreCopy> copies;
    for (const std::string& path : {location.DatabaseIniPath, location.PasswordFilePath}) {
        // Where the system cannot tell, there is nothing to tell the user either.
        const base::Result<std::optional<std::string>> copy = platform::VirtualStoreCopy(path);
        if (copy && *copy)
            copies.push_back({path, **copy});
    }
    return copies;
}

} // namespace

TStartup StartSettings(const TProgram& program)
{
    TStartup startup;
    startup.Recovery = storage::SettleInterruptedSaves();
    startup.Settings = ReadSettings(program, UnsettledPaths(startup.Recovery));
    startup.RefusedFiles = RefusedFiles(startup.Settings);
    startup.Aliased = AliasedFiles(startup.Settings);
    startup.VirtualStoreCopies = VirtualStoreCopies(startup.Settings.Location);
    startup.Unwritable = UnwritableFiles(startup.Settings);
    if (!startup.Unwritable.empty()) {
        const base::Result<platform::Elevation> elevation = platform::ProcessElevation();
        startup.AdministratorRights = elevation && elevation->elevated;
        startup.AdministratorRightsOfferable = elevation && elevation->offerable;
    }
    return startup;
}

base::Result<> RestartAsAdministrator()
{
    return platform::RestartElevated(0);
}

} // namespace Settings
