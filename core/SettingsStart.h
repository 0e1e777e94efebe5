#pragma once

#include "Notices.h"
#include "SettingsFiles.h"

#include <vector>

// What a start of the program found: the settings, and what to tell before they are shown or
// changed.
struct TStartup
{
    TSettings Settings;
    // In the order told: what became of interrupted saves, files that could not be read, keys read
    // cut short, names of one file, VirtualStore copies, files this user may not change.
    std::vector<TNotice> Notices;
};

namespace Settings {

// Everything a start does before the settings are shown: interrupted saves of this user are
// settled first, then the settings files read (each once), and what a save would refuse found.
// restartedForRights: this process is the one a restart for an administrator's rights started.
TStartup StartSettings(const TProgram& program, bool restartedForRights = false);

// Starts this program again with an administrator's rights, after the system has asked the user;
// Cancelled when the user declined.
base::Result<> RestartAsAdministrator();

} // namespace Settings
