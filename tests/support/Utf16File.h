#pragma once

#include <string>
#include <string_view>

// A text as the bytes of a file in UTF-16, its byte-order mark first: little-endian, as Notepad
// saves "Unicode", or big-endian.
inline std::string Utf16File(std::u16string_view text, bool bigEndian = false)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}
