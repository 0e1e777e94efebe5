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

// Whether a file name the settings give has a folder part, and so is taken as it is, relative or
// not, rather than beside the program: only the separator gives it one. On Windows "C:DB.ini" is
// a bare name, as the settings have always taken it: a drive's current folder is no place that
// settings could be meant to lie in.
bool HasFolderPart(std::string_view name, char separator);
// name inside folder.
std::string InFolder(std::string_view folder, std::string_view name, char separator);

} // namespace PathRules
