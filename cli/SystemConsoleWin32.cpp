#include "SystemConsole.h"

// windows.h first: shellapi.h needs its declarations.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace SystemConsole {
namespace {

std::string ToUtf8(const wchar_t* text, int length)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring FromUtf8(std::string_view text)
{
    const int length = static_cast<int>(text.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

// A console shows UTF-16 whatever its code page; a file or a pipe gets UTF-8.
void Write(DWORD which, std::string_view text)
{
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return;
    if (IsConsole(handle)) {
        const std::wstring wide = FromUtf8(text);
        DWORD written = 0;
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    while (!text.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0)
            return;
        text.remove_prefix(written);
    }
}

class Win32Console final : public TCliConsole
{
public:
    void Out(std::string_view text) override { Write(STD_OUTPUT_HANDLE, text); }
    void Err(std::string_view text) override { Write(STD_ERROR_HANDLE, text); }

    std::optional<std::string> ReadLine(std::size_t limit) override
    {
        const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
        if (input == INVALID_HANDLE_VALUE || input == nullptr)
            return std::nullopt;
        std::string line;
        bool any = false;
        if (IsConsole(input)) {
            // Typed: UTF-16 from the console, one character at a time up to Enter.
            std::wstring wide;
            wchar_t character = 0;
            DWORD got = 0;
            while (wide.size() <= limit && ::ReadConsoleW(input, &character, 1, &got, nullptr) &&
                   got == 1) {
                any = true;
                if (character == L'\n')
                    break;
                wide += character;
            }
            line = ToUtf8(wide.data(), static_cast<int>(wide.size()));
        } else {
            char byte = 0;
            DWORD got = 0;
            while (line.size() <= limit && ::ReadFile(input, &byte, 1, &got, nullptr) && got == 1) {
                any = true;
                if (byte == '\n')
                    break;
                line += byte;
            }
        }
        return EndedLine(std::move(line), any, limit);
    }
};

} // namespace

std::vector<std::string> Arguments(int, char**)
{
    // The ANSI arguments would hold '?' for every character outside the system's code page.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i)
        arguments.push_back(ToUtf8(wide[i], -1).c_str());
    ::LocalFree(wide);
    return arguments;
}

std::unique_ptr<TCliConsole> Open()
{
    return std::make_unique<Win32Console>();
}

} // namespace SystemConsole
