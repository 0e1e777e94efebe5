#include "SaveLock.h"

#include "Platform.h"

#include <thread>

std::optional<platform::Failure> TakeSaveLock(std::unique_ptr<platform::FileLock>& lock)
{
    using Clock = std::chrono::steady_clock;
    const std::string program = platform::ExecutablePath();
    const Clock::time_point deadline = Clock::now() + kSaveLockWait;
    for (;;) {
        const std::optional<platform::Failure> failure = platform::TryLockFile(program, lock);
        if (!failure || failure->Why() != platform::Failure::Reason::Busy)
            return std::nullopt;
        if (Clock::now() >= deadline)
            return failure;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
