#pragma once

#include "TempFolder.h"

#include <map>
#include <string>

// The settings form reads the INI file named after the running executable, next to it. This
// fixture writes that file for the test program and points it at a temporary folder that holds
// the database INI file and the password file.
class ProgramIniFixture
{
public:
    ProgramIniFixture();
    ~ProgramIniFixture();

    // Writes the program INI file; Adresa and Passw point into the temporary folder.
    void WriteProgramIni(const std::string& extraKeys = {},
                         const std::string& passwordFile = "DB.dat");
    void RemoveProgramIni();

    // In code page 1250, as the settings name it.
    std::string ProgramIniPath() const { return programIniPath_; }
    const TempFolder& Folder() const { return folder_; }

    // Every file in the temporary folder but a save's lock file, and the program INI file, with
    // its bytes, by their paths in code page 1250.
    std::map<std::string, std::string> Snapshot() const;

private:
    TempFolder folder_;
    std::string programIniPath_;
};
