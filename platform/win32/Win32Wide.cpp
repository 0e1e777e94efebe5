#include "win32/Win32Wide.h"

#include "CodePage1250.h"
#include "SystemFailure.h"

#include <algorithm>
#include <vector>
#include <windows.h>

namespace platform {
using base::Failure;
using base::Result;

namespace {

// Paths are at most 32767 characters long; a larger buffer is never needed.
constexpr DWORD kLongestPath = 32768;

// What a function of the Get...W kind writes into a buffer it is given, asked again with the size
// it says it needs.
template <class Fill> Result<std::wstring> Filled(Fill fill)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return LastWin32Error();
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        if (buffer.size() >= kLongestPath)
            return SystemFailure(ERROR_FILENAME_EXCED_RANGE);
        buffer.resize(std::min<std::size_t>(std::max<std::size_t>(length + 1, buffer.size() * 2),
                                            kLongestPath));
    }
}

} // namespace

Failure LastWin32Error()
{
    return SystemFailure(static_cast<int>(::GetLastError()));
}

std::wstring Widened(std::string_view text)
{
    const std::u16string wide = CodePage1250::ToUnicode(text);
    return std::wstring(wide.begin(), wide.end());
}

std::optional<std::string> Narrowed(std::wstring_view text)
{
    CodePage1250::Encoded narrow =
        CodePage1250::FromUnicode(std::u16string(text.begin(), text.end()));
    if (!narrow.ok())
        return std::nullopt;
    return std::move(narrow.bytes);
}

std::wstring WidenedUtf8(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          length);
    return wide;
}

std::string Utf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                          length, nullptr, nullptr);
    return utf8;
}

Result<std::wstring> FullPath(const std::wstring& path)
{
    return Filled([&](wchar_t* buffer, DWORD size) {
        return ::GetFullPathNameW(path.c_str(), size, buffer, nullptr);
    });
}

Result<std::wstring> ModulePath()
{
    // A path that does not fit is cut short and its length given as the buffer's size.
    return Filled([](wchar_t* buffer, DWORD size) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer, size);
        return length < size ? length : size;
    });
}

Result<std::wstring> CurrentFolder()
{
    return Filled([](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
}

} // namespace platform
