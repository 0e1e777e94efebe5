// Starts a program as an administrator does without elevation: with the filtered token of this
// process's user, which an elevated administrator has beside its own (every process under Wine
// is one). It gets this program's standard handles; this one waits for it and exits with its
// exit code, or with 125 when it could not be started.
//
//     dbsetup_limited_start <program> [arguments...]
//
// The rest of the command line goes to the program unchanged.

#include "CommandLineParts.h"
#include "LinkedToken.h"

#include <cstdio>
#include <string>
#include <windows.h>

namespace {

constexpr int kNotStarted = 125;

// The standard handle, inheritable, for the program to get.
HANDLE Inherited(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle;
}

} // namespace

int main()
{
    std::wstring commandLine(
        CommandLineParts::ArgumentsAfterProgramName(std::wstring_view(GetCommandLineW())));
    if (commandLine.empty()) {
        std::fputs("usage: dbsetup_limited_start <program> [arguments...]\n", stderr);
        return 2;
    }
    const HANDLE token = LinkedPrimaryToken();
    if (token == nullptr) {
        std::fprintf(stderr, "dbsetup_limited_start: no filtered token (%lu)\n", GetLastError());
        return kNotStarted;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inherited(STD_INPUT_HANDLE);
    startup.hStdOutput = Inherited(STD_OUTPUT_HANDLE);
    startup.hStdError = Inherited(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    const BOOL created = CreateProcessAsUserW(token, nullptr, commandLine.data(), nullptr, nullptr,
                                              TRUE, 0, nullptr, nullptr, &startup, &process);
    const DWORD error = GetLastError();
    CloseHandle(token);
    if (!created) {
        std::fprintf(stderr, "dbsetup_limited_start: not started (%lu)\n", error);
        return kNotStarted;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = kNotStarted;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
