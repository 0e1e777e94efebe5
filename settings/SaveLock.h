#pragma once

#include "FileLock.h"

#include <chrono>
#include <memory>
#include <optional>

// Every dbsetup started from the same program file saves under one lock, so that two of them
// never interleave their writes: each file ends with one save's complete set of values. The lock
// is taken on the program file itself, which is there whenever dbsetup runs, is never replaced,
// and can be locked by a user who may not create files in the program's folder.

// How long a save waits for another one to end. A save takes a fraction of a second; one that
// holds the lock longer is waiting for its user to answer a message box.
inline constexpr std::chrono::milliseconds kSaveLockWait{10000};

// Takes the lock into lock, waiting up to kSaveLockWait; Busy when another dbsetup held it all
// that time. Where the system cannot lock the program file at all (no such locks on its file
// system, a program file the user may run but not read), the save goes on without the lock:
// that is no reason to refuse it.
[[nodiscard]] std::optional<platform::Failure>
TakeSaveLock(std::unique_ptr<platform::FileLock>& lock);
