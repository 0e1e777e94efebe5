#pragma once

#include "Failure.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

// An exclusive lock on a file, shared by every process that locks the same file this way; the
// file itself stays as it is, and anyone may still read it. Released when the object goes.
class FileLock
{
public:
    virtual ~FileLock() = default;
};

// Locks the file at path without waiting: Busy when another holder has the lock, another one of
// this process included.
[[nodiscard]] std::optional<Failure> TryLockFile(const std::string& path,
                                                 std::unique_ptr<FileLock>& lock);

} // namespace platform
