#pragma once

#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
inline constexpr platform::OsError kFileNotFound = 2;   // ERROR_FILE_NOT_FOUND
inline constexpr platform::OsError kFolderNotFound = 3; // ERROR_PATH_NOT_FOUND
inline constexpr platform::OsError kAccessDenied = 5;   // ERROR_ACCESS_DENIED
#else
#include <cerrno>
inline constexpr platform::OsError kFileNotFound = ENOENT;
inline constexpr platform::OsError kFolderNotFound = ENOENT;
inline constexpr platform::OsError kAccessDenied = EACCES;
#endif

// The names in the folder, sorted: what a test checks to see that no temporary file is left.
inline std::vector<std::string> FolderEntries(const TempFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
