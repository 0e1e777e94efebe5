#pragma once

#include "CliCommand.h"
#include "CliConsole.h"
#include "CliExitCode.h"

#include <string>
#include <vector>

// dbsetup-cli from its arguments to its exit code: the same start as the dialog's (interrupted
// saves settled, the files read once), then show, or set with every check of the dialog's OK and
// its save, with nothing asked. What it finds goes to console.
namespace CliRun {

// arguments: those after the program's name, in UTF-8.
int Main(const std::vector<std::string>& arguments, TCliConsole& console);

// Runs a command read from the arguments. An exception that escapes (running out of memory above
// all) is told and ends the run with Unexpected; a save it stops keeps what it wrote before.
TCliExitCode Run(const TCliCommand& command, TCliConsole& console);

} // namespace CliRun
