#pragma once

#include <cstdint>
#include <string>

// The password file with its failures reported to the user: each failed file operation shows an
// Error box holding its error number.

// The scrambling key, carried from reading the password file to the next write. 0 at start.
extern std::int32_t PasswordKey;

// The key for a password file that held no password. The key is stored in the file in the clear,
// so its value protects nothing; it only has to be positive.
inline constexpr std::int32_t DefaultPasswordKey = 0x2B3A4C5D;

// The password stored at path (code page 1250 bytes); empty without a file, and for a file that
// was refused for reading when the settings were loaded (RefusalOf). Sets PasswordKey to the
// file's key as soon as it is read.
std::string ReadPasswordFile(const std::string& path);

// Replaces the file at path with password scrambled with key; false after a reported failure,
// which leaves the old file as it was. A file refused for reading when the settings were loaded
// is never written: its refusal is the failure.
[[nodiscard]] bool WritePasswordFile(const std::string& path, std::int32_t key,
                                     const std::string& password);
