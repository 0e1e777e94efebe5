#pragma once

#include "PasswordFileFormat.h"
#include "Result.h"

#include <cstdint>
#include <string>

namespace SettingsForm {

// The scrambling key, carried from reading the password file to the next write. 0 at start.
extern std::int32_t PasswordKey;

// The key for a password file that held no password. The key is stored in the file in the clear,
// so its value protects nothing; it only has to be positive.
inline constexpr std::int32_t DefaultPasswordKey = 0x2B3A4C5D;

// The password stored at path (code page 1250 bytes), and whether the file held all of it; the
// empty password without a file. Sets PasswordKey to the file's key as soon as it is read. The
// file is read in one bounded read and decoded from memory.
platform::Result<PasswordFileFormat::Decoded> ReadPasswordFile(const std::string& path);

// Replaces the file at path with password scrambled with key, in one write; on a failure the old
// file stays as it was.
platform::Result<> WritePasswordFile(const std::string& path, std::int32_t key,
                                     const std::string& password);

} // namespace SettingsForm
