// Started by the Windows platform tests with a command line of their choice:
//
//     dbsetup_platform_recorder [arguments...]
//
// writes platform.txt in its working directory, one item per line (LF): its ProgramDir, then
// each of its ProgramArguments.

#include "CommonUtils.h"
#include "Platform.h"

#include <fstream>

int main(int argc, char** argv)
{
    std::ofstream out("platform.txt", std::ios::binary | std::ios::trunc);
    out << CommonUtils::ProgramDir() << '\n';
    for (const std::string& argument : platform::ProgramArguments(argc, argv))
        out << argument << '\n';
    return out.flush() ? 0 : 1;
}
