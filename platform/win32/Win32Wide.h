#pragma once

#include "Result.h"

#include <optional>
#include <string>
#include <string_view>

// The boundary between the core's code page 1250 texts and the system's own UTF-16, for the parts
// of the Windows platform that need the W functions.
namespace platform {
using base::Failure;
using base::Result;

// The system's last error as a Failure.
Failure LastWin32Error();

// text of code page 1250, by dbsetup's own table: the same characters whatever the process's ANSI
// code page is.
std::wstring Widened(std::string_view text);

// text in code page 1250; nothing when the code page cannot hold every character. No "best fit":
// an 'ł' made 'l' would name another file.
std::optional<std::string> Narrowed(std::wstring_view text);

// UTF-8, for texts the code page may not hold: the user's own folders, what is only shown.
std::wstring WidenedUtf8(std::string_view utf8);
std::string Utf8(std::wstring_view text);

// path made full as the system makes it (GetFullPathNameW): from the current folder, or that of
// its drive, with "." and ".." resolved.
Result<std::wstring> FullPath(const std::wstring& path);

// The running program's file and the current folder.
Result<std::wstring> ModulePath();
Result<std::wstring> CurrentFolder();

} // namespace platform
