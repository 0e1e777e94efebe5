#include "CommandLineParts.h"
#include "Elevation.h"
#include "win32/Win32Wide.h"

#include <windows.h>
// The shell's headers build on windows.h.
#include <shellapi.h>

namespace platform {
using base::Failure;
using base::Result;

namespace {

// A value of User Account Control's settings; fallback where it is not set.
DWORD UacSetting(const wchar_t* name, DWORD fallback)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE,
                       L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", name,
                       RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return fallback;
    return value;
}

// A standard user's token is no filtered one: whether UAC asks such a user for an
// administrator's password depends on UAC being on (EnableLUA) and not set to refuse their
// requests at once (ConsentPromptBehaviorUser 0). Both are on where not set.
bool StandardUserIsAsked()
{
    return UacSetting(L"EnableLUA", 1) != 0 && UacSetting(L"ConsentPromptBehaviorUser", 1) != 0;
}

} // namespace

Result<Elevation> ProcessElevation()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return LastWin32Error();
    TOKEN_ELEVATION elevation = {};
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    const bool known =
        ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
        ::GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size);
    const Failure failure = LastWin32Error();
    ::CloseHandle(token);
    if (!known)
        return failure;

    Elevation answer;
    answer.elevated = elevation.TokenIsElevated != 0;
    // A filtered token exists only while UAC is on, and asks its administrator for consent.
    answer.offerable =
        !answer.elevated && (type == TokenElevationTypeLimited ||
                             (type == TokenElevationTypeDefault && StandardUserIsAsked()));
    return answer;
}

Result<> RestartElevated(std::uintptr_t ownerWindow)
{
    const Result<std::wstring> program = ModulePath();
    if (!program)
        return program.error();
    const Result<std::wstring> folder = CurrentFolder();
    if (!folder)
        return folder.error();
    const std::wstring arguments = CommandLineParts::WithArgumentAppended(
        CommandLineParts::ArgumentsAfterProgramName(std::wstring_view(::GetCommandLineW())),
        Widened(kRestartedForRightsArgument));

    SHELLEXECUTEINFOW execute = {};
    execute.cbSize = sizeof execute;
    // Returns only once the new process has started or the user declined, so that the caller
    // may end this one at once.
    execute.fMask = SEE_MASK_NOASYNC;
    execute.hwnd = reinterpret_cast<HWND>(ownerWindow);
    execute.lpVerb = L"runas";
    execute.lpFile = program->c_str();
    execute.lpParameters = arguments.c_str();
    execute.lpDirectory = folder->c_str();
    execute.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&execute))
        return LastWin32Error();
    return {};
}

} // namespace platform
