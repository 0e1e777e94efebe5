#pragma once

#include "Result.h"

#include <cstdint>

// The rights this process runs with, and asking the user for an administrator's rights (User
// Account Control on Windows) when the settings lie in a folder that only administrators may
// change, such as Program Files.
namespace platform {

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
// arguments this process got (ArgumentsAfterProgramName of its command line), in the current
// folder. Returns once the new process has started, or with a Failure: the user declined
// (ERROR_CANCELLED, 1223) or it could not be started. This process goes on either way; ending it
// is the caller's part. On POSIX there is nothing to ask (ENOTSUP): elevation is never offered.
Result<> RestartElevated(std::uintptr_t ownerWindow);

} // namespace platform
