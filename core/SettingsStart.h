#pragma once

#include "Recovery.h"
#include "SettingsFiles.h"
#include "SettingsSave.h"

#include <string>
#include <vector>

// A settings file and the copy of it that Windows made for older programs under the user's
// VirtualStore, which such a program reads instead of the file.
struct TVirtualStoreCopy
{
    std::string Path;
    std::string Copy;
};

// What a start of the program found, for a front end to tell in its own way before the settings
// are shown or changed.
struct TStartup
{
    // Interrupted saves settled (or not) before anything was read.
    storage::RecoveryReport Recovery;
    TSettings Settings;
    // Settings files refused for reading, each once.
    std::vector<TRefusedFile> RefusedFiles;
    // Names of the save that lead to one file where a save would destroy one of them.
    std::vector<TSaveRefusal> Aliased;
    // Copies of the files the companion reads in the user's VirtualStore (Windows).
    std::vector<TVirtualStoreCopy> VirtualStoreCopies;
    // Files this user may not change; then whether this process has an administrator's rights,
    // and whether the system can ask for them to start again with them.
    std::vector<TSaveRefusal> Unwritable;
    bool AdministratorRights = false;
    bool AdministratorRightsOfferable = false;
};

namespace Settings {

// Everything a start does before the settings are shown: interrupted saves of this user are
// settled first, then the settings files read (each once), and what a save would refuse found.
TStartup StartSettings(const TProgram& program);

// Starts this program again with an administrator's rights, after the system has asked the user;
// Cancelled when the user declined.
base::Result<> RestartAsAdministrator();

} // namespace Settings
