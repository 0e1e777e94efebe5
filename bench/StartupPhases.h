#pragma once

// Where a Windows program's start goes, phase by phase. Started as `<program> --until <n>`, a
// start-up benchmark prints the name of its n-th phase when it gets there and ends at once, so
// that the CPU time and peak memory of such a run, as the system accounts them to the process,
// are those of the start up to that phase. Without the argument it runs its whole start.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <windows.h>

class StartupPhases
{
public:
    StartupPhases(int argc, char* argv[])
        : until_(argc > 2 && std::strcmp(argv[1], "--until") == 0 ? std::atoi(argv[2]) : 0)
    {
        Reached("started: its DLLs loaded and initialised");
    }

    void Reached(const char* phase)
    {
        if (++reached_ != until_)
            return;
        std::puts(phase);
        std::fflush(stdout);
        // No clean-up, which the whole start does not reach either.
        TerminateProcess(GetCurrentProcess(), 0);
    }

private:
    int until_;
    int reached_ = 0;
};
