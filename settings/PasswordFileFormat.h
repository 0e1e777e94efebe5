#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The password file the companion reads: little-endian 32-bit words, the key K, then N + K, then
// for each byte c_i of the password (i from 1) c_i + K*i, all modulo 2^32.
namespace PasswordFileFormat {

struct ReadResult
{
    std::string password;            // what was decoded before any failure
    std::optional<std::int32_t> key; // the key field, once it was read
    // The number of the failed file operation; 0 for any other error, such as running out of
    // memory.
    std::optional<platform::OsError> failure;
};

// No file (or a directory) at path: the empty password, no key and no failure.
ReadResult Read(const std::string& path);

// The file's bytes for password scrambled with key.
std::string Encode(std::int32_t key, std::string_view password);

// Replaces the file at path as a whole; nullopt when it was written. On a failure (its number as
// in ReadResult) the old file stays as it was.
std::optional<platform::OsError> Write(const std::string& path, std::int32_t key,
                                       std::string_view password);

} // namespace PasswordFileFormat
