#pragma once

#include "FileLock.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace SettingsForm {

// How long a save waits for another one to end. A save takes a fraction of a second; one that
// holds the lock longer is waiting for its user to answer a message box.
inline constexpr std::chrono::milliseconds kSaveLockWait{10000};

// Every dbsetup that saves any of these files saves under one lock, so that two of them never
// interleave their writes: each file ends with one save's complete set of values. Waits up to
// kSaveLockWait; Busy when another saver held the lock all that time, and the system's reason
// when it cannot be taken at all: no save goes ahead unlocked.
platform::Result<std::unique_ptr<platform::SaveLocks>>
TakeSaveLock(const std::vector<std::string>& files);

} // namespace SettingsForm
