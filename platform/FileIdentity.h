#pragma once

#include "Result.h"

#include <cstdint>
#include <string>

namespace platform {
using base::Result;

// What a file is, whatever name leads to it: its volume and its number there (device and inode,
// or the volume serial number and file index on Windows).
struct FileIdentity
{
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file or folder at path, links followed.
Result<FileIdentity> IdentityOf(const std::string& path);

// Whether the two paths lead to the same file: for files that exist, the same identity; for
// missing ones, the same name (letter case compared as the file system compares it) in the same
// folder.
bool SameFile(const std::string& first, const std::string& second);

} // namespace platform
