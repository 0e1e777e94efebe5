#pragma once

#include "Result.h"

#include <optional>
#include <string>

// Older programs without a manifest were virtualised by Windows: what they wrote under Program
// Files (or the Windows folder, or ProgramData) went to a copy of the user's own, under
// %LOCALAPPDATA%\VirtualStore, and they read that copy first. dbsetup is not virtualised, so it
// looks for such copies to tell the user about them.
namespace platform {
using base::Failure;
using base::Result;

// The user's VirtualStore copy of the file at path (code page 1250): for a path under Program
// Files, Program Files (x86), the Windows folder or ProgramData (compared in any letter case,
// after the path is made full), the file of the same path without its drive under
// %LOCALAPPDATA%\VirtualStore, when one exists there. Nothing for any other path, and when there
// is no copy; always nothing on POSIX. A Failure when the system cannot tell, or when the code
// page cannot hold the copy's path, which then could not be opened.
Result<std::optional<std::string>> VirtualStoreCopy(const std::string& path);

} // namespace platform
