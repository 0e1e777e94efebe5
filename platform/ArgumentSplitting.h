#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments of a command line as the platform splits it: blanks and control characters
// separate, double quotes group and are removed.
std::vector<std::string> SplitArguments(std::string_view commandLine);

} // namespace platform
