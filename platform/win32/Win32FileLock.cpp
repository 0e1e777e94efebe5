#include "FileLock.h"

#include <windows.h>

namespace platform {
namespace {

// The locked byte lies far past the end of any file: a lock on the file's own bytes would
// refuse others the reading of them, which this lock must not.
constexpr DWORD kLockedOffsetHigh = 0x7FFFFFFF;

// Locks belong to the handle, so two openings conflict even within one process.
class Win32FileLock final : public FileLock
{
public:
    explicit Win32FileLock(HANDLE handle) : handle_(handle) {}
    ~Win32FileLock() override { ::CloseHandle(handle_); }

private:
    HANDLE handle_;
};

} // namespace

std::optional<Failure> TryLockFile(const std::string& path, std::unique_ptr<FileLock>& lock)
{
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Failure::System(static_cast<int>(::GetLastError()));
    OVERLAPPED where = {};
    where.OffsetHigh = kLockedOffsetHigh;
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &where)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        return error == ERROR_LOCK_VIOLATION
                   ? Failure::WithSystemNumber(Failure::Reason::Busy, static_cast<int>(error))
                   : Failure::System(static_cast<int>(error));
    }
    lock = std::make_unique<Win32FileLock>(handle);
    return std::nullopt;
}

} // namespace platform
