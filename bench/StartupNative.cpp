// The yardstick for dbsetup.exe's start on Windows: the same settings dialog as a plain Win32
// dialog resource (StartupNative.rc), filled from the same files with the system's profile
// functions, that ends itself once the dialog and all its controls are painted.
// The settings are read from bench_startup_native.ini next to this program; --until ends the
// start at one of its phases (StartupPhases.h).

#include "StartupNativeIds.h"
#include "StartupPhases.h"

#include <commctrl.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr int kLimitMinimum = 65536;
constexpr int kLimitMaximum = 16777216;

std::string ProgramFolder()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string ProgramIniPath()
{
    char path[MAX_PATH];
    std::string ini(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    return ini.substr(0, ini.find_last_of('.')) + ".ini";
}

std::string ReadText(const std::string& file, const char* section, const char* key,
                     const char* fallback)
{
    char value[2048];
    const DWORD length =
        GetPrivateProfileStringA(section, key, fallback, value, sizeof value, file.c_str());
    return std::string(value, length);
}

// A bare name lies next to the program.
std::string NextToProgram(const std::string& name)
{
    return name.find_first_of("\\:") == std::string::npos ? ProgramFolder() + name : name;
}

// The password file: the key K, the length plus K, then each byte plus K times its position.
std::string ReadPassword(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::vector<DWORD> words(1024);
    DWORD read = 0;
    ReadFile(file, words.data(), static_cast<DWORD>(words.size() * sizeof(DWORD)), &read, nullptr);
    CloseHandle(file);
    const DWORD count = read / sizeof(DWORD);
    if (count < 2)
        return {};
    const DWORD key = words[0];
    const DWORD length = words[1] - key;
    std::string password;
    for (DWORD i = 1; i <= length && i + 1 < count; ++i)
        password += static_cast<char>(words[i + 1] - key * i);
    return password;
}

void SetLimit(HWND dialog, int upDown, int value)
{
    SendDlgItemMessageW(dialog, upDown, UDM_SETRANGE32, kLimitMinimum, kLimitMaximum);
    SendDlgItemMessageW(dialog, upDown, UDM_SETPOS32, 0, value);
}

void FillFields(HWND dialog)
{
    const std::string programIni = ProgramIniPath();
    const std::string databaseIni = NextToProgram(ReadText(programIni, "Ini", "Adresa", "DB.ini"));
    const std::string passwordFile = NextToProgram(ReadText(programIni, "Ini", "Passw", "DB.dat"));
    const std::string section = ReadText(programIni, "Ini", "Sekce", "Datab\xe1ze");
    const bool limitsEnabled = GetPrivateProfileIntA("Ini", "Bin", 0, programIni.c_str()) != 0;

    SetDlgItemTextA(dialog, kHostEdit, ReadText(databaseIni, section.c_str(), "Host", "").c_str());
    SetDlgItemTextA(dialog, kUserEdit, ReadText(databaseIni, section.c_str(), "User", "").c_str());
    SendDlgItemMessageW(dialog, kPasswordEdit, EM_SETPASSWORDCHAR, '*', 0);
    SetDlgItemTextA(dialog, kPasswordEdit, ReadPassword(passwordFile).c_str());
    SetDlgItemTextA(dialog, kNameEdit,
                    ReadText(databaseIni, section.c_str(), "Database", "").c_str());
    const auto limit = [&](const char* key) {
        return limitsEnabled ? static_cast<int>(GetPrivateProfileIntA(
                                   section.c_str(), key, kLimitMinimum, databaseIni.c_str()))
                             : kLimitMinimum;
    };
    SetLimit(dialog, kSegmentUpDown, limit("MaxSegmentSQL"));
    SetLimit(dialog, kZipUpDown, limit("MinZip"));
    for (int control : {kSegmentLabel, kSegmentNote, kZipLabel, kSegmentEdit, kSegmentUpDown,
                        kZipEdit, kZipUpDown})
        EnableWindow(GetDlgItem(dialog, control), limitsEnabled);
}

bool painted = false;

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        FillFields(dialog);
        return TRUE;
    case WM_PAINT:
        painted = true;
        return FALSE; // the dialog's own painting follows
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    StartupPhases phases(__argc, __argv);
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    const HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(kSettingsDialog), nullptr,
                                           DialogProcedure, 0);
    if (!dialog)
        return 1;
    phases.Reached("dialog created, settings read");
    ShowWindow(dialog, SW_SHOW);
    phases.Reached("dialog shown: its window made");
    // The controls paint after the dialog; once it has painted and no window waits to be
    // painted any more, the whole dialog is on screen.
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (painted && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            phases.Reached("dialog painted and on screen");
            DestroyWindow(dialog);
        }
    }
    return 0;
}
