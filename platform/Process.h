#pragma once

#include <cstdint>
#include <string>

// Who and what this process is, for telling others who holds a lock, and whether a process that
// once held one still runs.
namespace platform {

// A process as it can be found again on its own computer: its number, and when it started, so
// that another process that got the same number later is not taken for it.
struct ProcessId
{
    std::uint64_t number = 0;
    std::uint64_t started = 0;

    friend bool operator==(const ProcessId&, const ProcessId&) = default;
};

ProcessId ThisProcess();

// Whether the process still runs on this computer; a process the system will not tell about
// counts as running.
bool ProcessRunning(const ProcessId& process);

// This user's login name, in UTF-8; empty when the system cannot tell.
std::string UserName();

} // namespace platform
