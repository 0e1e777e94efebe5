#pragma once

#include "SettingsLocation.h"
#include "TempFolder.h"

// The program "dbsetup" as if it lay in folder, with its INI file dbsetup.ini beside it.
inline TProgram ProgramIn(const TempFolder& folder)
{
    return {folder.Text(), folder.File("dbsetup.ini"), folder.File("dbsetup")};
}
