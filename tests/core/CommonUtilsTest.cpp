/*
 * Checks the text helpers of CommonUtils against tables of inputs and expected results, and the
 * two that ask the system, the computer name and the program folder, by properties that hold on
 * any machine. Texts with accented letters pass through Cp first, so the helpers get single-byte
 * CP1250 text, not UTF-8.
 */
#include "CommonUtils.h"

#include "CodePage1250.h"
#include "Platform.h"

#include <climits>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The core's bytes for a readable UTF-8 literal.
std::string Cp(std::string_view utf8)
{
    return CodePage1250::FromUtf8(utf8).value();
}

TEST(CommonUtils, RemoveBlanksRemovesSpacesOnly)
{
    // The b is written \x62 because a hex escape takes in every hex digit that follows: \xA0b
    // would be one escape.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"   ", ""},
        {"\t\t", "\t\t"},
        {" a  b c ", "abc"},
        {"a\xA0\x62\r\n", "a\xA0\x62\r\n"}, // the no-break space stays
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CommonUtils::RemoveBlanks(text), expected) << '"' << text << '"';
}

TEST(CommonUtils, SameIgnoringBlanks)
{
    struct Case
    {
        std::string first;
        std::string second;
        bool same;
    };
    // Only spaces are skipped: a tab or a no-break space still differs from the empty text.
    const Case cases[] = {
        {"", "", true},
        {"    ", "", true},
        {"\t", "", false},
        {"\xA0", "", false},
        {" Moje  data ", "MOJEDATA", true},
        {"mojedata", "M o j e D a t a", true},
        {Cp("žluťoučký kůň"), Cp("ŽLUŤOUČKÝKŮŇ"), true},
        {Cp("łódź ąę śćńź ľ ż ş"), Cp("ŁÓDŹĄĘŚĆŃŹĽŻŞ"), true},
        {"data", "dat", false},
        {"a", "b", false},
    };
    for (const Case& row : cases)
        EXPECT_EQ(CommonUtils::SameIgnoringBlanks(row.first, row.second), row.same)
            << '"' << row.first << "\" and \"" << row.second << '"';
}

TEST(CommonUtils, UpperTextKeepsTheLength)
{
    EXPECT_EQ(CommonUtils::UpperText(""), "");
    // ß stays as it is, since its usual capital form SS would add a character.
    EXPECT_EQ(CommonUtils::UpperText(Cp("Příliš žluťoučký kůň úpěl ďábelské ódy, ß")),
              Cp("PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY, ß"));
}

TEST(CommonUtils, IntToText)
{
    // INT32_MIN has no positive counterpart in 32 bits, so negating it first would overflow.
    const std::pair<std::int32_t, std::string> cases[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {1000000, "1000000"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CommonUtils::IntToText(value), text);
}

TEST(CommonUtils, ComputerNameIsAShortUpperCaseName)
{
    const std::string name = CommonUtils::ComputerName();
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 15u);
    EXPECT_EQ(CommonUtils::UpperText(name), name);
}

TEST(CommonUtils, ProgramDirIsTheDirectoryOfThisTest)
{
    const std::string dir = CommonUtils::ProgramDir();
    // Stops the test here, because back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), platform::DirectorySeparator());
    // Compares the directories themselves, so another spelling or a symbolic link still matches.
    EXPECT_TRUE(std::filesystem::equivalent(dir, DBSETUP_TEST_BINARY_DIR)) << dir;
}

} // namespace
