#pragma once

#include <string>
#include <string_view>
#include <vector>

// How dbsetup splits a command line into arguments, as a pure function over the text: its own
// command line on Windows and the companion's on POSIX.
namespace ArgumentSplitting {

// The arguments of a command line as the platform splits it: blanks and control characters
// separate, double quotes group and are removed.
std::vector<std::string> SplitArguments(std::string_view commandLine);

} // namespace ArgumentSplitting
