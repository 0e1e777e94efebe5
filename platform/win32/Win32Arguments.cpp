#include "ArgumentSplitting.h"
#include "Platform.h"

#include <windows.h>

namespace platform {

// The runtime's argv splits by other rules (backslashes before quotes); the companion's command
// line must reach the form exactly as the platform's own splitting gives it.
std::vector<std::string> ProgramArguments(int, char**)
{
    std::vector<std::string> arguments = ArgumentSplitting::SplitArguments(GetCommandLineA());
    if (!arguments.empty())
        arguments.erase(arguments.begin()); // the program's own name
    return arguments;
}

} // namespace platform
