#pragma once

#include "SettingsSave.h"

// How a run of dbsetup-cli ended, as its exit code; the README's table says when each is given.
enum class TCliExitCode : int {
    Done = 0,         // changed or unchanged
    Unexpected = 1,   // out of memory, or another error nothing before handles
    Usage = 2,        // arguments or standard input that make no command
    ValueRefused = 3, // a value the settings cannot take
    FileRefused = 4,  // a settings file that could not be read, or that a save may not write
    Busy = 5,         // another save of the same files held the lock all the time
    WriteFailed = 6,  // a write failed; the files were put back (or will be at the next start)
};

namespace CliExitCode {

// The code of a save that wrote nothing, or failed while writing.
TCliExitCode Of(const TSaveRefusal& refusal);
TCliExitCode Of(const TSaveProblem& problem);

} // namespace CliExitCode
