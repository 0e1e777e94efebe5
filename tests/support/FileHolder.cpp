// Holds a file open as another program may hold a settings file: for reading, sharing only the
// reading, so that while it holds the file nobody may write, replace or remove it (error 32).
// Says "held" on its standard output once it holds the file, and lets it go when its standard
// input ends.
//
//     dbsetup_file_holder <file>

#include <cstdio>
#include <windows.h>
// The shell's headers build on windows.h.
#include <shellapi.h>

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 2) {
        std::fputs("usage: dbsetup_file_holder <file>\n", stderr);
        return 2;
    }
    const HANDLE file = CreateFileW(arguments[1], GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(arguments);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "dbsetup_file_holder: cannot open the file (%lu)\n", GetLastError());
        return 1;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    char byte = 0;
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) && read == 1) {
    }
    CloseHandle(file);
    return 0;
}
