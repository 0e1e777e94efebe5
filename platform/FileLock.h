#pragma once

#include "Result.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Locks held for a save, shared by every process that saves the same files, whatever program
// file or folder it was started from; released when the object goes. The files themselves stay
// as they are, and anyone may still read them.
class SaveLocks
{
public:
    virtual ~SaveLocks() = default;
};

// Locks what every saver of these files shares, without waiting: each file's folder on POSIX
// (opened for reading, which any saver can), a machine-wide mutex named after the file's full
// path on Windows (so that other users logged on are held off too). All or none: Busy when
// another holder has one of them, another one of this process included.
Result<std::unique_ptr<SaveLocks>> TryLockForSaving(const std::vector<std::string>& files);

} // namespace platform
