#pragma once

#include "FileSystem.h"
#include "JournalFormat.h"
#include "SystemFailure.h"
#include "TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#ifdef _WIN32
inline constexpr int kFileNotFound = 2;   // ERROR_FILE_NOT_FOUND
inline constexpr int kFolderNotFound = 3; // ERROR_PATH_NOT_FOUND
inline constexpr int kAccessDenied = 5;   // ERROR_ACCESS_DENIED
#else
#include <cerrno>
inline constexpr int kFileNotFound = ENOENT;
inline constexpr int kFolderNotFound = ENOENT;
inline constexpr int kAccessDenied = EACCES;
#endif

namespace base {
inline void PrintTo(const Failure& failure, std::ostream* out)
{
    *out << "failure " << failure.Number() << " (reason " << static_cast<int>(failure.Why()) << ")";
}
} // namespace base

using platform::SystemFailure;

// What a result failed with, nothing for success, so that a test compares it with what it
// expects.
template <class T> std::optional<base::Failure> FailureOf(const base::Result<T>& result)
{
    if (result)
        return std::nullopt;
    return result.error();
}

// The names in the folder, sorted: what a test checks to see that no temporary file is left.
inline std::vector<std::string> FolderEntries(const TempFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The journal entry a save writes for the file at path (code page 1250) that held old and is to
// hold fresh: the file named as the save names it, with the top of its file system.
inline JournalFormat::Entry JournalEntry(const std::string& path, std::string old,
                                         std::string fresh, bool existed = true)
{
    platform::FileSystem& files = platform::SystemFiles();
    const std::filesystem::path resolved = *files.Resolve(platform::SystemPath(path));
    return {platform::PathBytes(resolved), platform::PathBytes(*files.MountRoot(resolved)), existed,
            std::move(old), std::move(fresh)};
}
