#include "CommandLine.h"

#include "PathRules.h"

namespace CommandLine {

std::string ProgramPart(std::string_view commandLine)
{
    if (commandLine.starts_with('"')) {
        // A quoted program path may hold spaces; without a closing quote it runs to the end.
        const std::string_view quoted = commandLine.substr(1);
        return std::string(quoted.substr(0, quoted.find('"')));
    }
    const auto blank = commandLine.find(' ');
    // A single final blank does not end the program part, so it changes nothing.
    if (blank == std::string_view::npos || blank + 1 == commandLine.size())
        return std::string(commandLine);
    return std::string(commandLine.substr(0, blank));
}

std::optional<std::string> WorkingDirectory(std::string_view commandLine,
                                            std::string_view delimiters)
{
    // An empty directory is never passed on: Windows refuses to start a process in "".
    std::string directory = PathRules::PathDir(ProgramPart(commandLine), delimiters);
    if (directory.empty())
        return std::nullopt;
    return directory;
}

} // namespace CommandLine
