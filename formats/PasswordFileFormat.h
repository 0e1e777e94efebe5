#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The password file the companion reads: little-endian 32-bit words, the key K, then N + K, then
// for each byte c_i of the password (i from 1) c_i + K*i, all modulo 2^32.
namespace PasswordFileFormat {

struct Decoded
{
    std::string password;            // what was decoded, up to where the bytes end
    std::optional<std::int32_t> key; // the key field, when the bytes hold it
    // False when the bytes end before the length field's last character: the rest is missing.
    bool complete = true;
};

// The password in the bytes of a file. The length field may claim far more characters than the
// bytes hold: what is there is decoded, and the result is not complete.
Decoded Decode(std::string_view bytes);

// The file's bytes for password scrambled with key.
std::string Encode(std::int32_t key, std::string_view password);

} // namespace PasswordFileFormat
