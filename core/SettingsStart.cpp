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

// The VirtualStore copies of the files the companion reads, each a notice of its own; dbsetup's
// own INI file is read by dbsetup alone, which is never virtualised.
void TellVirtualStoreCopies(const TSettingsLocation& location, std::vector<TNotice>& notices)
{
    for (const std::string& path : {location.DatabaseIniPath, location.PasswordFilePath}) {
        // Where the system cannot tell, there is nothing to tell the user either.
        const base::Result<std::optional<std::string>> copy = platform::VirtualStoreCopy(path);
        if (copy && *copy)
            notices.push_back({TNotice::Kind::Warning, Notices::VirtualStoreCopy{path, **copy}});
    }
}

// Files only an administrator may change (Program Files): where the system can ask for an
// administrator's rights, a front end that asks may offer to start again with them, once.
TNotice Unwritable(std::vector<TSaveRefusal> files, bool restartedForRights)
{
    const base::Result<platform::Elevation> elevation = platform::ProcessElevation();
    Notices::UnwritableFiles unwritable{std::move(files)};
    // Started again for them and still without them (the system gave none, as Wine never does):
    // no second offer.
    unwritable.rightsNotGained = restartedForRights && !(elevation && elevation->elevated);
    unwritable.restartOfferable = !unwritable.rightsNotGained && elevation && elevation->offerable;
    return {TNotice::Kind::Error, std::move(unwritable), true};
}

} // namespace

TStartup StartSettings(const TProgram& program, bool restartedForRights)
{
    using Kind = TNotice::Kind;
    TStartup startup;
    const storage::RecoveryReport recovery = storage::SettleInterruptedSaves();
    startup.Settings = ReadSettings(program, UnsettledPaths(recovery));
    const TSettings& settings = startup.Settings;
    std::vector<TNotice>& notices = startup.Notices;
    notices = RecoveryNotices(recovery, true);
    for (const TRefusedFile& file : RefusedFiles(settings))
        if (!file.InterruptedSave) // told with the interrupted saves
            notices.push_back({Kind::Error, Notices::FileNotRead{file}, true});
    if (!settings.UntrustedKeys.empty())
        notices.push_back(
            {Kind::Error,
             Notices::ValuesCutShort{settings.UntrustedKeys, settings.Location.ProgramIniPath},
             true});
    if (std::vector<TSaveRefusal> aliased = AliasedFiles(settings); !aliased.empty())
        notices.push_back({Kind::Error, Notices::AliasedFiles{std::move(aliased)}, true});
    TellVirtualStoreCopies(settings.Location, notices);
    if (std::vector<TSaveRefusal> unwritable = UnwritableFiles(settings); !unwritable.empty())
        notices.push_back(Unwritable(std::move(unwritable), restartedForRights));
    return startup;
}

base::Result<> RestartAsAdministrator()
{
    return platform::RestartElevated(0);
}

} // namespace Settings
