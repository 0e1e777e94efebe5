#pragma once

#include <optional>
#include <string>
#include <string_view>

// How a command line is taken apart to start the companion application.
namespace CommandLine {

// The program part of a command line: up to the first blank that is not its last character, or
// for a line that starts with a double quote, what stands between it and the closing quote.
std::string ProgramPart(std::string_view commandLine);

// The directory to start the program in: the directory of the program part, or nullopt (inherit
// ours) when the program part has none.
std::optional<std::string> WorkingDirectory(std::string_view commandLine,
                                            std::string_view delimiters);

} // namespace CommandLine
