#pragma once

#include <string>
#include <string_view>

// The path rules, written once over a set of delimiters, so the Windows rules hold and are tested
// on every platform.
namespace PathRules {

// Backslash between directories, colon after a drive letter.
inline constexpr std::string_view kWindowsDelimiters = "\\:";

// The part after the last delimiter; the whole path when it holds none.
std::string_view FileName(std::string_view path, std::string_view delimiters);
// FileName without its extension, cut at the first occurrence of the extension text.
std::string FileBaseName(std::string_view path, std::string_view delimiters);
// Before the last delimiter; up to and including it when that delimiter is a colon.
std::string PathDir(std::string_view path, std::string_view delimiters);

} // namespace PathRules
