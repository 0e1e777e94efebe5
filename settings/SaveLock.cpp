#include "SaveLock.h"

#include <thread>

namespace SettingsForm {

platform::Result<std::unique_ptr<platform::SaveLocks>>
TakeSaveLock(const std::vector<std::string>& files)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + kSaveLockWait;
    for (;;) {
        platform::Result<std::unique_ptr<platform::SaveLocks>> locks =
            platform::TryLockForSaving(files);
        if (locks || locks.error().Why() != platform::Failure::Reason::Busy ||
            Clock::now() >= deadline)
            return locks;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace SettingsForm
