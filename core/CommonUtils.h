#pragma once

#include <cstdint>
#include <string>

// Stateless text, path and process routines. Texts are code page 1250 bytes. None of them fails:
// a failed system call gives the empty text or false.
namespace CommonUtils {

// The file name of path without its extension, cut at the extension's first occurrence.
std::string FileBaseName(std::string path);
// The computer's name; empty when the system cannot supply it.
std::string ComputerName();
std::string IntToText(std::int32_t value);
// Equal once blanks (spaces only) are removed and both are upper-cased.
bool SameIgnoringBlanks(std::string first, std::string second);
std::string RemoveBlanks(std::string text);
std::string UpperText(std::string text);
// The running executable's directory, without a final delimiter.
std::string ProgramDir();
// The directory part of path, without a final delimiter.
std::string PathDir(std::string path);
// Starts commandLine as a detached process; true when it was created.
bool RunDetached(std::string commandLine);

} // namespace CommonUtils
