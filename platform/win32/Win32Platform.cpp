#include "Elevation.h"
#include "Platform.h"
#include "win32/Win32DesktopShell.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cstring>
#include <vector>
#include <windows.h>

namespace platform {

std::string_view PathDelimiters()
{
    return "\\:";
}

char DirectorySeparator()
{
    return '\\';
}

namespace {

// The path in the system's own UTF-16; empty when it cannot tell.
std::wstring ExecutablePathWide()
{
    // A path that does not fit is cut short without a terminating zero; a larger buffer is
    // tried then, as a cut path would name another file.
    std::vector<wchar_t> buffer(MAX_PATH);
    while (buffer.size() <= 32768) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

// text in the code page; nullopt when it cannot hold every character. No "best fit": an 'ł'
// made 'l' would name another folder.
std::optional<std::string> Narrow(const std::wstring& text, UINT codePage)
{
    if (text.empty())
        return std::string();
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL defaultUsed = FALSE;
    BOOL* const unmapped = codePage == CP_UTF8 ? nullptr : &defaultUsed;
    const int length = WideCharToMultiByte(
        codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, unmapped);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    if (length == 0 ||
        WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()),
                            narrow.data(), length, nullptr, unmapped) != length ||
        defaultUsed)
        return std::nullopt;
    return narrow;
}

} // namespace

std::string ExecutablePath()
{
    // The code page of the A functions, through which dbsetup opens every file.
    return Narrow(ExecutablePathWide(), CP_ACP).value_or(std::string());
}

std::string ExecutablePathAsSpelled()
{
    return Narrow(ExecutablePathWide(), CP_UTF8).value_or(std::string());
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
        return Failure::System(static_cast<int>(GetLastError()));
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
