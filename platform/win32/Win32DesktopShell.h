#pragma once

#include "Result.h"

#include <optional>
#include <string>

namespace platform {
using base::Failure;
using base::Result;

// What the desktop's shell is asked to start.
struct ShellStart
{
    // The program's full path, as the system's search for programs found it.
    std::wstring program;
    // The rest of the command line after the program's path.
    std::wstring arguments;
    // The folder it starts in.
    std::wstring directory;
};

// What the desktop's shell is to start for commandLine (code page 1250). The program is found as
// Windows finds it (ProgramReadings, each tried with the system's search for programs, ".exe"
// added to a name without an extension), and must be a Windows program: the shell would open a
// document with whatever program it belongs to (ERROR_BAD_EXE_FORMAT; none found:
// ERROR_FILE_NOT_FOUND). It starts in workingDirectory, which must be a folder (ERROR_DIRECTORY),
// or in our current folder.
Result<ShellStart> ShellStartOf(const std::string& commandLine,
                                const std::optional<std::string>& workingDirectory);

// Asks the shell of the user's desktop (the signed-in user's Explorer) to start commandLine as
// ShellStartOf reads it, so that it runs with that user's own rights even when dbsetup is
// elevated. True once the shell has started it; false when there is no desktop shell to ask (no
// shell's desktop window, or it does not answer), and nothing was started; a Failure when the
// program cannot be started.
Result<bool> StartThroughDesktopShell(const std::string& commandLine,
                                      const std::optional<std::string>& workingDirectory);

} // namespace platform
