#pragma once

#include "FileSystem.h"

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
    // Why the file could not be read whole: the system's refusal, the end of the file before the
    // length field's last character (EndOfFile), or an unexpected error such as running out of
    // memory.
    std::optional<platform::Failure> failure;
};

// No file (or a directory) at path: the empty password, no key and no failure. The file is read
// in one bounded read and decoded from memory.
[[nodiscard]] ReadResult Read(const std::string& path);

// The password in the bytes of a file. The length field may claim far more characters than the
// bytes hold: what is there is decoded, and the failure is EndOfFile.
[[nodiscard]] ReadResult Decode(std::string_view bytes);

// The file's bytes for password scrambled with key.
std::string Encode(std::int32_t key, std::string_view password);

// Makes the file at path hold password scrambled with key, in one write; on a failure the old
// file stays as it was.
[[nodiscard]] std::optional<platform::Failure> Write(const std::string& path, std::int32_t key,
                                                     std::string_view password);

} // namespace PasswordFileFormat
