#include "CodePage1250.h"
#include "Platform.h"

namespace platform {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        // An argument the code page cannot hold keeps its place, with '?' for what cannot be
        // written, as the Windows ANSI command line shows such characters.
        arguments.push_back(CodePage1250::FromUtf8OrReplaced(argv[i]));
    return arguments;
}

} // namespace platform
