/*
 * Converts text between Windows-1250 bytes, UTF-16 and UTF-8, and upper-cases it byte by byte. One
 * table of the upper 128 bytes serves both directions: decoding indexes it, encoding searches a
 * map built from it on first use, so a change to the table reaches both. UTF-8 passes through
 * UTF-16 code units either way. The strict conversions report what does not fit, while those
 * ending in OrReplaced build on them and put '?' instead.
 */
#include "CodePage1250.h"

#include <array>
#include <unordered_map>

namespace CodePage1250 {
namespace {

// Bytes 80-FF. Bytes 00-7F are ASCII.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, //
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, //
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, //
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, //
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, //
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, //
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, //
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, //
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, //
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, //
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, //
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, //
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, //
};

const std::unordered_map<char16_t, unsigned char>& ReverseTable()
{
    // Built on the first call and shared from then on; the language runs this initialiser once
    // even when several threads arrive together.
    static const auto table = [] {
        std::unordered_map<char16_t, unsigned char> reverse;
        // emplace keeps the first byte for a code unit and drops later ones, so two equal entries
        // in kHighHalf would stop the second byte from round-tripping.
        for (unsigned byte = 0; byte < 256; ++byte)
            reverse.emplace(ToUnicode(static_cast<unsigned char>(byte)),
                            static_cast<unsigned char>(byte));
        return reverse;
    }();
    return table;
}

// The lower-case letters above 7F and their upper-case forms; the rest of 80-FF has no case.
// clang-format off
constexpr std::array<std::pair<unsigned char, unsigned char>, 10> kHighCasePairs = {{
    {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},
    {0xB3, 0xA3}, {0xB9, 0xA5}, {0xBA, 0xAA}, {0xBE, 0xBC}, {0xBF, 0xAF},
}};
// clang-format on

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Has no four-byte form, so code must not exceed FFFF; the codes passed here come from ToUnicode,
// whose largest is 2122. The euro sign, 20AC, takes the last branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

char16_t ToUnicode(unsigned char byte)
{
    return byte < 0x80 ? char16_t{byte} : kHighHalf[byte - 0x80];
}

std::u16string ToUnicode(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text += ToUnicode(static_cast<unsigned char>(byte));
    return text;
}

std::optional<unsigned char> FromUnicode(char16_t unit)
{
    // ASCII stands for itself, so the map is consulted only from 80 up.
    if (unit < 0x80)
        return static_cast<unsigned char>(unit);
    const auto& reverse = ReverseTable();
    const auto found = reverse.find(unit);
    return found != reverse.end() ? std::optional(found->second) : std::nullopt;
}

Encoded FromUnicode(std::u16string_view text)
{
    Encoded result;
    result.bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::optional<unsigned char> byte = FromUnicode(text[i])) {
            result.bytes += static_cast<char>(*byte);
            continue;
        }
        // Nothing is added to bytes for such a character, so after the first one positions in
        // bytes and in text no longer match.
        result.unencodable.push_back(i);
        // Steps over the second half of a pair, or it would be reported again: 'a', D83D, DE00,
        // 'b' gives the bytes "ab" and the single position 1. A high surrogate without its partner
        // is reported alone, and the unit after it is examined as usual.
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            ++i;
    }
    return result;
}

std::string FromUnicodeOrReplaced(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (const char16_t unit : text)
        bytes += static_cast<char>(FromUnicode(unit).value_or('?'));
    return bytes;
}

unsigned char ToUpper(unsigned char byte)
{
    if (byte >= 'a' && byte <= 'z')
        return static_cast<unsigned char>(byte - 0x20);
    // In this range the capital lies 20 below its small letter, as F8 (ř) gives D8 (Ř). F7 is the
    // division sign, which would become the multiplication sign D7. DF and FF, just outside the
    // range, have no capital here and stay as they are.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)
        return static_cast<unsigned char>(byte - 0x20);
    // Here the distance varies, 10 for 9A but 14 for B9 and 2 for BE, so the pairs are listed.
    for (const auto& [lower, upper] : kHighCasePairs)
        if (byte == lower)
            return upper;
    return byte;
}

std::string ToUpper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(ToUpper(static_cast<unsigned char>(c)));
    return text;
}

std::string ToUtf8(std::string_view bytes)
{
    std::string utf8;
    utf8.reserve(bytes.size());
    for (char byte : bytes)
        AppendUtf8(utf8, ToUnicode(static_cast<unsigned char>(byte)));
    return utf8;
}

std::string FromUtf8OrReplaced(std::string_view utf8)
{
    if (std::optional<std::string> text = FromUtf8(utf8))
        return *std::move(text);
    // One character at a time: a lead byte and the continuation bytes after it.
    std::string replaced;
    for (std::size_t begin = 0; begin < utf8.size();) {
        // Starting one past begin makes each round advance, even where the byte at begin is itself
        // a continuation byte. For 'a', C4, 80 the pieces are "a" and C4 80 (U+0100, which the
        // table lacks), giving "a?".
        std::size_t end = begin + 1;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            ++end;
        replaced += FromUtf8(utf8.substr(begin, end - begin)).value_or("?");
        begin = end;
    }
    return replaced;
}

std::optional<std::string> FromUtf8(std::string_view utf8)
{
    std::u16string text;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Length 0 stands for a continuation byte where a lead is due and for leads from F0 up.
        // The size test that follows also catches a sequence cut off by the end of the text,
        // before the inner loop could read beyond it.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size())
            return std::nullopt; // invalid, or a character beyond U+FFFF, which 1250 lacks anyway
        char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length; entry 0 is never used, since length 0 has returned already. C0 AF
        // decodes to 2F, which is below 80 and so refused.
        const char32_t smallest[] = {0, 0, 0x80, 0x800};
        if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt; // overlong forms and surrogates are not UTF-8
        text += static_cast<char16_t>(code);
        i += static_cast<std::size_t>(length);
    }
    // One character the code page lacks refuses the whole text; the positions are dropped.
    Encoded encoded = FromUnicode(text);
    if (!encoded.ok())
        return std::nullopt;
    // A member of a local is not moved implicitly on return, so without std::move the string would
    // be copied.
    return std::move(encoded.bytes);
}

} // namespace CodePage1250
