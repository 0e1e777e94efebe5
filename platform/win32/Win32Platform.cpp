#include "platform/Platform.h"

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

std::string ExecutablePath()
{
    // A path that does not fit is cut short without a terminating zero; a larger buffer is
    // tried then, as a cut path would name another file.
    std::vector<char> buffer(MAX_PATH);
    while (buffer.size() <= 32768) {
        const DWORD length =
            GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
    return {};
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

bool StartDetached(const std::string& commandLine,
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
        return false;
    CloseHandle(processInfo.hThread);
    CloseHandle(processInfo.hProcess);
    return true;
}

} // namespace platform
