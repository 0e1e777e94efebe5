#pragma once

#include "Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The rights this process runs with, and asking the user for an administrator's rights (User
// Account Control on Windows) when the settings lie in a folder that only administrators may
// change, such as Program Files.
namespace platform {
using base::Failure;
using base::Result;

struct Elevation
{
    // The process has an administrator's full rights: an elevated token on Windows, root on
    // POSIX.
    bool elevated = false;
    // RestartElevated can be offered: Windows, the process not elevated, and User Account Control
    // able to ask the user. That is an administrator's filtered token (UAC asks for consent), or
    // a standard user while UAC is on and may ask standard users for an administrator's password
    // (it is not set to refuse such requests at once). Never on POSIX.
    bool offerable = false;

    friend bool operator==(const Elevation&, const Elevation&) = default;
};

Result<Elevation> ProcessElevation();

// Starts this program again with an administrator's rights, after the system has asked the user
// (in front of ownerWindow, a HWND, when it is not 0): the same program file with exactly the
// arguments this process got (ArgumentsAfterProgramName of its command line), then
// kRestartedForRightsArgument, in the current folder. Returns once the new process has started, or
// with a Failure: the user declined (ERROR_CANCELLED, 1223) or it could not be started. This
// process goes on either way; ending it is the caller's part. On POSIX there is nothing to ask
// (ENOTSUP): elevation is never offered.
Result<> RestartElevated(std::uintptr_t ownerWindow);

// The argument a restart by RestartElevated gets after the program's own ones, so that the
// program knows it was started again for the rights: where the system starts it without them
// (the user lacks them, or, as under Wine, there is no elevation to be had), it must not ask
// again. The system's prompt passes on the arguments, but no environment. Where the program had
// no arguments, an empty one comes before it: only the first argument counts, and it is the
// companion's command line.
inline constexpr std::string_view kRestartedForRightsArgument =
    "--restarted-for-administrator-rights";

// Whether arguments (ProgramArguments) are those of a start by RestartElevated.
inline bool RestartedForRights(const std::vector<std::string>& arguments)
{
    return arguments.size() >= 2 && arguments.back() == kRestartedForRightsArgument;
}

} // namespace platform
