#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Windows-1250, the code page of every text dbsetup keeps in its files. The table is lossless:
// all 256 bytes round-trip, the five bytes the code page leaves undefined (81, 83, 88, 90, 98)
// included, which map to U+0081 and so on, as Windows maps them.
namespace CodePage1250 {

char16_t ToUnicode(unsigned char byte);
std::u16string ToUnicode(std::string_view bytes);

// The byte of one UTF-16 code unit; nullopt for a unit the code page cannot hold, a surrogate
// included.
std::optional<unsigned char> FromUnicode(char16_t unit);

struct Encoded
{
    std::string bytes;
    // Positions (in UTF-16 code units) of the characters the code page cannot hold; a character
    // outside the Basic Multilingual Plane is reported once, at its first unit.
    std::vector<std::size_t> unencodable;
    bool ok() const { return unencodable.empty(); }
};
Encoded FromUnicode(std::u16string_view text);
// The same, with '?' for each code unit the code page cannot hold, so a character beyond the
// Basic Multilingual Plane gives "??": what the ANSI functions of Windows give for such text,
// except that Windows first turns some characters into a look-alike the code page holds ("best
// fit": U+0100 Ā gives A), which this table leaves out.
std::string FromUnicodeOrReplaced(std::u16string_view text);

// Upper case as Windows does it for this code page (CharUpperBuffA).
unsigned char ToUpper(unsigned char byte);
std::string ToUpper(std::string text);

// UTF-8, for the operating systems whose file names and arguments are UTF-8.
std::string ToUtf8(std::string_view bytes);
std::optional<std::string> FromUtf8(std::string_view utf8);
// The same, with '?' for each character the code page cannot hold and each byte that is no UTF-8,
// as the Windows ANSI functions show such characters.
std::string FromUtf8OrReplaced(std::string_view utf8);

} // namespace CodePage1250
