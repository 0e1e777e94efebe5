#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <string>

// The password file the companion reads: little-endian 32-bit words, the key K, then N + K, then
// for each byte c_i of the password (i from 1) c_i + K*i, all modulo 2^32.
namespace PasswordFileFormat {

struct ReadResult
{
    std::string password;            // what was decoded before any failure
    std::optional<std::int32_t> key; // the key field, once it was read
    platform::OsError error = platform::kNoError;
};

// No file (or a directory) at path: the empty password, no key and no error.
ReadResult Read(const std::string& path);

// The file's bytes for password scrambled with key.
std::string Encode(std::int32_t key, std::string_view password);

// Replaces the file at path as a whole; the old file stays whole when this fails.
platform::OsError Write(const std::string& path, std::int32_t key, std::string_view password);

} // namespace PasswordFileFormat
