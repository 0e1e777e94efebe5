#pragma once

#include "CliConsole.h"

#include <memory>
#include <string>
#include <vector>

// The process's own console and command line, as each system has them.
namespace SystemConsole {

// The arguments after the program's name, in UTF-8: on POSIX as the system passed them, on
// Windows from the command line in UTF-16.
std::vector<std::string> Arguments(int argc, char** argv);

// Standard output, error and input. On POSIX the bytes go as they are; on Windows a console is
// written and read in UTF-16 (WriteConsoleW, ReadConsoleW), anything else in UTF-8.
std::unique_ptr<TCliConsole> Open();

} // namespace SystemConsole
