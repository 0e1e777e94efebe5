#include "PrivateProfile.h"

#include "Cp1250.h"
#include "Utf16File.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {

using namespace std::string_literals;

TEST(PrivateProfile, IsWritableRefusesWhatWouldChangeTheStructure)
{
    struct Row
    {
        std::string section, key, value;
        bool writable;
    };
    const Row rows[] = {
        {"Databáze"_cp1250, "Jméno"_cp1250, "a = \"b\" ; c [d] e", true},
        {"In[ner", "#key", "", true},
        {" S ", " k ", " v ", true},
        {"S", "k", "x\r\n[Other]\r\ny=1", false},
        {"S", "k", "x\ry", false},
        {"S", "k", "x\ny", false},
        {"S", "k", "x\0y"s, false},
        {"S\n", "k", "v", false},
        {"S", "k\r", "v", false},
        {"S", "k\0"s, "v", false},
        {"S]", "k", "v", false},
        {"S", "a=b", "v", false},
        {"S", ";c", "v", false},
        {"S", "  ;c", "v", false},
        {"S", "[K]", "v", false},
        {"S", "  [K", "v", false},
        {"\tS", "k", "v", false},
        {"S\v", "k", "v", false},
        {"S", " \tk", "v", false},
        {"S", "k\v ", "v", false},
        {"S", "k", " \t\vv\v\t ", true},
        {"", "k", "v", false},
        {" \t", "k", "v", false},
        {"S", "", "v", false},
        {"S", "  ", "v", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PrivateProfile::IsWritable(row.section, row.key, row.value), row.writable)
            << row.section << " / " << row.key << " / " << row.value;
}

// The line ends at the NUL: "k" has no '=', and "[T" is a header without its ']'.
TEST(PrivateProfile, NulCutsAKeyOrAHeaderShort)
{
    const std::string content = "[S]\r\nk\0=1\r\n[T\0x]\r\nt=2\r\n"s;
    EXPECT_EQ(PrivateProfile::Read(content, "S", "k"), std::nullopt);
    EXPECT_EQ(PrivateProfile::Read(content, "T", "t"), "2");
    EXPECT_EQ(PrivateProfile::Read(content, "S", "t"), std::nullopt);
}

// Characters that make up the structure of a file, so that random content is rich in
// near-misses; in UTF-16 also characters the code page cannot hold, and now and then an odd last
// byte.
std::string RandomContent(std::mt19937& random, bool utf16)
{
    // The last three units, 中 and the two halves of 😀, are not in the code page.
    static const std::u16string alphabet = u"[]=;#\"' \t\v\r\n\0SsKkxáÁ\u02D9中\U0001F600"s;
    std::uniform_int_distribution<std::size_t> length(0, 120);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - (utf16 ? 1 : 4));
    std::u16string content(length(random), u'\0');
    for (char16_t& c : content)
        c = alphabet[pick(random)];
    if (!utf16)
        return CodePage1250::FromUnicode(content).bytes;
    return Utf16File(content) + (pick(random) == 0 ? "\x0D" : "");
}

TEST(PrivateProfile, AWriteIsReadBackAndChangesNothingElse)
{
    const std::pair<std::string, std::string> others[] = {
        {"S", "x"}, {"s", "Ká"_cp1250}, {"x", "k"}, {"K", "S"}, {"Á"_cp1250, "k"}};
    std::mt19937 random(20240601);
    for (int round = 0; round < 40000; ++round) {
        const std::string content = RandomContent(random, round % 2 == 1);
        SCOPED_TRACE(testing::PrintToString(content));
        const std::string written = PrivateProfile::Write(content, "s", "K", "v");
        EXPECT_EQ(PrivateProfile::Read(written, "S", "k"), "v");
        EXPECT_EQ(PrivateProfile::Write(written, "S", "k", "v"), written);
        for (const auto& [section, key] : others)
            EXPECT_EQ(PrivateProfile::Read(written, section, key),
                      PrivateProfile::Read(content, section, key));
        if (HasFailure())
            return;
    }
}

// What the conformance table cannot say for Windows: an odd last byte of a file in UTF-16 is no
// character, so reads never see it and writes keep it as the file's last byte; and every unit the
// code page cannot hold, each half of a pair and a lone half too, reads as one '?'.
TEST(PrivateProfile, Utf16OddLastByteStaysAndUnitsTheCodePageLacksReadAsQuestionMarks)
{
    const std::string content = Utf16File(u"[S]\r\nk=中\U0001F600\xD800x\r\n") + "\x0A";
    EXPECT_EQ(PrivateProfile::Read(content, "S", "k"), "????x");
    EXPECT_EQ(PrivateProfile::Write(content, "S", "k", "v"), Utf16File(u"[S]\r\nk=v\r\n") + "\x0A");
    EXPECT_EQ(PrivateProfile::Write(content, "T", "k", "v"),
              Utf16File(u"[S]\r\nk=中\U0001F600\xD800x\r\n[T]\r\nk=v\r\n") + "\x0A");
    EXPECT_EQ(PrivateProfile::Write("\xFF\xFE\x0A", "T", "k", "v"),
              Utf16File(u"[T]\r\nk=v\r\n") + "\x0A");
}

TEST(PrivateProfile, LargeFilesAreEditedInPlace)
{
    std::string content;
    for (int i = 0; i < 100000; ++i)
        content += "[Section" + std::to_string(i) + "]\r\nHost=server" + std::to_string(i) +
                   "\r\nUser=someone\r\n; comment\r\n\r\n";
    EXPECT_EQ(PrivateProfile::Read(content, "Section99999", "User"), "someone");
    const std::string updated = PrivateProfile::Write(content, "SECTION99998", "User", "other");
    const std::string added = PrivateProfile::Write(content, "Section50000", "New", "1");
    const std::string appended = PrivateProfile::Write(content, "Last", "k", "v");

    EXPECT_EQ(updated.size(), content.size() - 2);
    EXPECT_EQ(added.size(), content.size() + 7);
    EXPECT_EQ(appended, content + "[Last]\r\nk=v\r\n");
    EXPECT_EQ(PrivateProfile::Read(added, "section50000", "new"), "1");
}

TEST(PrivateProfile, IntegersAreDecimalOrHexadecimalThatFit32Bits)
{
    const std::pair<std::string, std::optional<std::int32_t>> rows[] = {
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {"+5", 5},
        {"-5", -5},
        {"-0", 0},
        {"   12", 12},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$1F", 31},
        {"$ff", 255},
        {"0x20000", 131072},
        {"0X1a", 26},
        {"  0x10", 16},
        {"-$10", -16},
        {"+0x10", 16},
        {"$7FFFFFFF", INT32_MAX},
        {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"0x00000000FF", 255},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"x10", std::nullopt},
        {"True", std::nullopt},
        {"12abc", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"- 5", std::nullopt},
        {"--5", std::nullopt},
        {"\t5", std::nullopt},
        {"$1G", std::nullopt},
        {"0x-1", std::nullopt},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(PrivateProfile::ParseInteger(text), expected) << '"' << text << '"';
}

// A value goes into the file exactly as given, as the profile functions write it; a read trims
// its outer blanks and takes off one pair of matching outer quotes.
TEST(PrivateProfile, ValuesAreWrittenAsGivenAndReadAsTheProfileFunctionsReadThem)
{
    const std::pair<std::string, std::string> rows[] = {
        {"plain", "plain"},
        {"", ""},
        {"inner blanks", "inner blanks"},
        {" ", ""},
        {"  firma  ", "firma"},
        {"x\t", "x"},
        {"\"x\"", "x"},
        {"'x'", "x"},
        {"\"  padded  \"", "  padded  "},
        {"\"", "\""},
        {"\"unbalanced", "\"unbalanced"},
        {"a\"b\"", "a\"b\""},
    };
    for (const auto& [value, read] : rows) {
        SCOPED_TRACE(value);
        const std::string file = PrivateProfile::Write("[S]\r\nk=old\r\n", "S", "k", value);
        EXPECT_EQ(file, "[S]\r\nk=" + value + "\r\n");
        EXPECT_EQ(PrivateProfile::Read(file, "S", "k"), read);
    }
}

} // namespace
