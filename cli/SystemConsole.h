#pragma once

#include "CliConsole.h"

#include <cstddef>
#include <memory>
#include <optional>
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

// A line read up to its LF or limit + 1 bytes, as both systems' ReadLine end it: nothing when the
// input ended before its first byte (any), else the line without the CR of a CR LF.
inline std::optional<std::string> EndedLine(std::string line, bool any, std::size_t limit)
{
    if (!any)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r' && line.size() <= limit)
        line.pop_back();
    return line;
}

} // namespace SystemConsole
