#pragma once

#include "FileSystem.h"
#include "Result.h"

#include <string>

// Reading a settings file: whole, in one bounded read, and only what is a settings file.
namespace storage {

// What is at path (code page 1250), links followed.
platform::PathKind Probe(const std::string& path);

// The file a write of path reaches (absolute, links followed), as storage names files in what it
// reports; path itself where that cannot be told.
std::string ResolvedPath(const std::string& path);

// The whole file at path. Refused without reading anything from it: what is no regular file
// (NotARegularFile: a folder, a FIFO, a device) and what is larger than any settings file
// (TooLarge).
base::Result<std::string> ReadFile(const std::string& path);

} // namespace storage
