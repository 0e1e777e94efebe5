#include "CodePage1250.h"

#include <gtest/gtest.h>
#include <map>

namespace {

std::string AllBytes()
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

TEST(CodePage1250, EveryByteRoundTripsThroughUnicodeAndUtf8)
{
    const std::string bytes = AllBytes();
    const std::u16string text = CodePage1250::ToUnicode(bytes);
    ASSERT_EQ(text.size(), 256u);
    const CodePage1250::Encoded encoded = CodePage1250::FromUnicode(text);
    EXPECT_TRUE(encoded.ok());
    EXPECT_EQ(encoded.bytes, bytes);
    EXPECT_EQ(CodePage1250::FromUtf8(CodePage1250::ToUtf8(bytes)), bytes);
}

TEST(CodePage1250, KnownMappings)
{
    const std::pair<unsigned char, char16_t> mappings[] = {
        {0x41, u'A'},
        {0x80, u'\u20AC'},
        {0x8A, u'\u0160'},
        {0x9A, u'\u0161'},
        {0xA0, u'\u00A0'},
        {0xE8, u'\u010D'},
        {0xF8, u'\u0159'},
        {0xFF, u'\u02D9'},
        // The bytes the code page leaves undefined keep their own value.
        {0x81, u'\u0081'},
        {0x83, u'\u0083'},
        {0x88, u'\u0088'},
        {0x90, u'\u0090'},
        {0x98, u'\u0098'},
    };
    for (const auto& [byte, unit] : mappings)
        EXPECT_EQ(CodePage1250::ToUnicode(byte), unit) << "byte " << int{byte};
    EXPECT_EQ(CodePage1250::ToUtf8("Datab\xE1ze \x8A\x81"), "Databáze Š\u0081");
}

TEST(CodePage1250, FromUnicodeReportsWhatItCannotHold)
{
    // U+0100 and U+00F1 are not in the code page; U+1F600 takes two units and is reported once.
    const CodePage1250::Encoded encoded =
        CodePage1250::FromUnicode(u"a\u0100\u010D\U0001F600b\u00F1");
    EXPECT_FALSE(encoded.ok());
    EXPECT_EQ(encoded.bytes, "a\xE8"
                             "b");
    EXPECT_EQ(encoded.unencodable, (std::vector<std::size_t>{1, 3, 6}));

    const char16_t loneSurrogate[] = {u'x', 0xD800, u'y'};
    const auto lone = CodePage1250::FromUnicode(std::u16string_view(loneSurrogate, 3));
    EXPECT_EQ(lone.bytes, "xy");
    EXPECT_EQ(lone.unencodable, (std::vector<std::size_t>{1}));
}

TEST(CodePage1250, FromUtf8RefusesWhatIsNotAFaithfulText)
{
    EXPECT_EQ(CodePage1250::FromUtf8("Jméno počítače"), "Jm\xE9no po\xE8\xEDta\xE8\x65");
    EXPECT_EQ(CodePage1250::FromUtf8(""), "");
    const std::string_view refused[] = {
        "\xC3",             // cut short
        "\xC3(",            // a lead byte without its continuation
        "\x80",             // a continuation without a lead
        "\xC0\xAF",         // overlong
        "\xED\xA0\x80",     // a surrogate
        "\xF0\x9F\x98\x80", // beyond U+FFFF
        "ñ",                // not in the code page
    };
    for (std::string_view utf8 : refused)
        EXPECT_EQ(CodePage1250::FromUtf8(utf8), std::nullopt) << utf8;
}

TEST(CodePage1250, CaseMappingChangesExactlyTheLettersWindowsChanges)
{
    std::map<unsigned char, unsigned char> upperOf = {
        {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},
        {0xB3, 0xA3}, {0xB9, 0xA5}, {0xBA, 0xAA}, {0xBE, 0xBC}, {0xBF, 0xAF},
    };
    for (int lower = 0xE0; lower <= 0xFE; ++lower)
        if (lower != 0xF7)
            upperOf[static_cast<unsigned char>(lower)] = static_cast<unsigned char>(lower - 0x20);
    ASSERT_EQ(upperOf.size(), 40u);
    for (int lower = 'a'; lower <= 'z'; ++lower)
        upperOf[static_cast<unsigned char>(lower)] = static_cast<unsigned char>(lower - 0x20);

    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        SCOPED_TRACE(::testing::Message() << "byte " << std::hex << value);
        EXPECT_EQ(CodePage1250::ToUpper(byte), upperOf.contains(byte) ? upperOf[byte] : byte);
    }
    // ß, µ, the dot above, ÷ and × have no other case.
    EXPECT_EQ(CodePage1250::ToUpper("\xDF\xB5\xFF\xF7\xD7"), "\xDF\xB5\xFF\xF7\xD7");
}

} // namespace
