// dbsetup-cli: the database settings of the companion application from the command line, for
// scripts that make the same change on many computers. CliRun.h tells what it does.

#include "CliRun.h"
#include "SystemConsole.h"

#include <cstdio>
#include <memory>
#include <new>

int main(int argc, char* argv[])
{
    try {
        const std::unique_ptr<TCliConsole> console = SystemConsole::Open();
        return CliRun::Main(SystemConsole::Arguments(argc, argv), *console);
    } catch (const std::bad_alloc&) {
        // Not even the console could be had.
        std::fputs("dbsetup-cli: out of memory\n", stderr);
        return static_cast<int>(TCliExitCode::Unexpected);
    }
}
