#include "Elevation.h"
#include "Platform.h"
#include "SystemFailure.h"
#include "win32/Win32DesktopShell.h"
#include "win32/Win32Wide.h"

#include <cstring>
#include <vector>
#include <windows.h>

namespace platform {
using base::Result;

std::string_view PathDelimiters()
{
    return "\\:";
}

char DirectorySeparator()
{
    return '\\';
}

std::string ExecutablePath()
{
    // In code page 1250, as the core names every file: a path it cannot hold would lead to
    // other files.
    const Result<std::wstring> path = ModulePath();
    return path ? Narrowed(*path).value_or(std::string()) : std::string();
}

std::string ExecutablePathAsSpelled()
{
    const Result<std::wstring> path = ModulePath();
    return path ? Utf8(*path) : std::string();
}

std::optional<std::string> ComputerName()
{
    char buffer[16] = {};
    DWORD size = sizeof buffer;
    if (!GetComputerNameA(buffer, &size))
        return std::nullopt;
    // The size written back is not trusted: the name ends at the first zero.
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

std::string UpperCase(std::string text)
{
    if (!text.empty())
        CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::optional<std::uint64_t> FileSizeLimit()
{
    return std::nullopt;
}

namespace {

// The command line unchanged to CreateProcessA, which finds the program and leaves the splitting of
// its arguments to it.
Result<> StartDirectly(const std::string& commandLine,
                       const std::optional<std::string>& workingDirectory)
{
    // CreateProcessA may write into the command line, so it gets a copy of its own.
    std::vector<char> mutableCommandLine(commandLine.begin(), commandLine.end());
    mutableCommandLine.push_back('\0');
    STARTUPINFOA startupInfo;
    std::memset(&startupInfo, 0, sizeof startupInfo);
    startupInfo.cb = sizeof startupInfo;
    PROCESS_INFORMATION processInfo;
    std::memset(&processInfo, 0, sizeof processInfo);

    if (!CreateProcessA(nullptr, mutableCommandLine.data(), nullptr, nullptr, FALSE,
                        NORMAL_PRIORITY_CLASS | DETACHED_PROCESS, nullptr,
                        workingDirectory ? workingDirectory->c_str() : nullptr, &startupInfo,
                        &processInfo))
        return SystemFailure(static_cast<int>(GetLastError()));
    CloseHandle(processInfo.hThread);
    CloseHandle(processInfo.hProcess);
    return {};
}

} // namespace

Result<DetachedStart> StartDetached(const std::string& commandLine,
                                    const std::optional<std::string>& workingDirectory)
{
    // An elevated dbsetup would pass its rights on to the companion, which should run as the
    // user's own program. Where the rights cannot be told, it starts as it always has.
    const Result<Elevation> elevation = ProcessElevation();
    const bool elevated = elevation && elevation->elevated;
    if (elevated) {
        const Result<bool> shellStarted = StartThroughDesktopShell(commandLine, workingDirectory);
        if (!shellStarted)
            return shellStarted.error();
        if (*shellStarted)
            return DetachedStart::ThroughDesktopShell;
    }
    if (const Result<> started = StartDirectly(commandLine, workingDirectory); !started)
        return started.error();
    return elevated ? DetachedStart::DirectElevated : DetachedStart::Direct;
}

} // namespace platform
