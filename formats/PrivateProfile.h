#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Our private-profile (INI) engine: the reading and writing rules of the Windows profile
// functions, as pure functions over the bytes of a file. The companion reads these files with
// the Windows functions, so every rule here follows what they do. A file is text in the code
// page, or in UTF-16 when it starts with the byte-order mark FF FE; names, keys and values are
// code page bytes either way, as the ANSI profile functions take and give them.
namespace PrivateProfile {

// Windows reads at most this many bytes of a value (a 2048-byte buffer with its final zero).
inline constexpr std::size_t kMaxValueLength = 2047;

// The value of key in section, or nullopt when the section or the key is missing.
std::optional<std::string> Read(std::string_view content, std::string_view section,
                                std::string_view key);

// The lines of the first section of that name in content, from its header to the next header,
// for reading its keys without going through the whole file again: Read of the section and a key
// gives the same from them as from the whole content. Nothing when the section is missing, or
// for a file in UTF-16.
std::optional<std::string_view> SectionText(std::string_view content, std::string_view section);

// An integer value as the profile functions read one: decimal with leading spaces and a sign, or
// hexadecimal after "$" or "0x"/"0X"; nullopt for anything else, trailing characters and numbers
// that do not fit 32 bits included.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// Whether value keeps to one line of the file: no CR, LF or NUL.
bool IsWritableValue(std::string_view value);

// Whether section, key and value can be written without changing the file's structure, so that
// a read finds what was written: no CR, LF or NUL anywhere, no ']' in the section, no '=' in the
// key, no key starting with ';' or '[', no blank section or key name, and no tab or vertical tab
// at the ends of a name (reads trim them from the file's lines, but not from the names asked for).
bool IsWritable(std::string_view section, std::string_view key, std::string_view value);

// The file's content after writing value under key in section; every other byte stays, and in a
// file in UTF-16 every other code unit: what is written goes in in UTF-16 too, its new lines
// ending in CR LF. Requires IsWritable(section, key, value).
std::string Write(std::string_view content, std::string_view section, std::string_view key,
                  std::string_view value);

// As Write, but nothing (nullopt) when the key reads as value already: the file then keeps the
// form it holds the value in (quotes, blanks around it, more than a read gives).
std::optional<std::string> WriteUnlessRead(std::string_view content, std::string_view section,
                                           std::string_view key, std::string_view value);

} // namespace PrivateProfile
