#include "Process.h"
#include "win32/Win32Wide.h"

#include <windows.h>

namespace platform {
namespace {

// When the process started, in the system's 100-nanosecond ticks; 0 when the system will not tell.
std::uint64_t StartOf(HANDLE process)
{
    FILETIME created = {}, ended = {}, kernel = {}, user = {};
    if (!::GetProcessTimes(process, &created, &ended, &kernel, &user))
        return 0;
    return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

} // namespace

ProcessId ThisProcess()
{
    return {::GetCurrentProcessId(), StartOf(::GetCurrentProcess())};
}

bool ProcessRunning(const ProcessId& process)
{
    if (process.number == 0 || process.number > MAXDWORD)
        return false;
    const HANDLE handle =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process.number));
    // No such process; one the system will not tell about (another user's) still runs.
    if (handle == nullptr)
        return ::GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD exitCode = 0;
    bool running = !::GetExitCodeProcess(handle, &exitCode) || exitCode == STILL_ACTIVE;
    // Another process that got the number since is not the one that held it.
    if (running && process.started != 0) {
        const std::uint64_t started = StartOf(handle);
        running = started == 0 || started == process.started;
    }
    ::CloseHandle(handle);
    return running;
}

std::string UserName()
{
    // At most 256 characters and the final zero (UNLEN).
    wchar_t name[257] = {};
    DWORD size = 257;
    if (!::GetUserNameW(name, &size) || size == 0)
        return {};
    return Utf8(std::wstring_view(name, size - 1));
}

} // namespace platform
