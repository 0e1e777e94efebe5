#include "IniFile.h"

#include "PrivateProfile.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

TEST(IniFile, IntegersAndSwitchesFallBackToTheirDefaults)
{
    const IniFile ini("[S]\r\nHex=0x20000\r\nWord=True\r\nTwo=2\r\nHexOne=0x1\r\nZero=0\r\n"
                      "Blank=\r\n");

    EXPECT_EQ(ini.ReadInteger("S", "Hex", 65536), 131072);
    EXPECT_EQ(ini.ReadInteger("S", "Word", 65536), 65536);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 65536), 65536);

    const std::pair<std::string, bool> switches[] = {
        {"Word", false}, {"Two", true},    {"HexOne", true},
        {"Zero", false}, {"Blank", false}, {"Missing", false},
    };
    for (const auto& [key, expected] : switches)
        EXPECT_EQ(ini.ReadSwitch("S", key, false), expected) << key;
    EXPECT_TRUE(ini.ReadSwitch("S", "Missing", true));
    EXPECT_FALSE(ini.ReadSwitch("S", "Zero", true));
}

// Every value goes into the file as it is, as the profile functions write it: the companion reads
// the file through them and must receive what it always has.
TEST(IniFile, WritesValuesAsTheyAre)
{
    IniFile ini("; kept\r\n[S]\r\nMax=1\r\n\r\n[Other]\r\nx=y\r\n");
    const TIniValue values[] = {
        {"Max", IniFile::IntegerText(131072)},
        {"Min", IniFile::IntegerText(INT32_MIN)},
        {"On", IniFile::SwitchText(true)},
        {"Off", IniFile::SwitchText(false)},
        {"Empty", ""},
        {"Padded", "  firma  "},
        {"Quoted", "\"q\""},
    };
    ASSERT_TRUE(IniFile::CanWrite("S", values));
    ini.WriteTexts("S", values);
    EXPECT_EQ(ini.Content(),
              "; kept\r\n[S]\r\nMax=131072\r\nMin=-2147483648\r\nOn=1\r\nOff=0\r\n"
              "Empty=\r\nPadded=  firma  \r\nQuoted=\"q\"\r\n\r\n[Other]\r\nx=y\r\n");
    // Read back as the profile functions read them.
    EXPECT_EQ(ini.ReadText("S", "Padded", ""), "firma");
    EXPECT_EQ(ini.ReadText("S", "Quoted", ""), "q");
}

// A key that reads as its value already is left as it is: written as it is, a value the file
// holds in quotes, with blanks around it or longer than a read gives would change its meaning.
TEST(IniFile, KeysThatReadAsTheirValueKeepTheirForm)
{
    const std::string before =
        "[S]\r\nA=\" x.ini\"\r\nB = kept \r\nC=" + std::string(3000, 'c') + "\r\n";
    IniFile ini(before);
    const TIniValue values[] = {{"A", " x.ini"}, {"B", "kept"}, {"C", std::string(2047, 'c')}};
    ini.WriteTexts("S", values);
    EXPECT_EQ(ini.Content(), before);
}

// Several keys are written into a section at once, the file copied once: the file ends as the
// keys written one by one through the whole file would leave it.
TEST(IniFile, KeysWrittenAtOnceEndAsWrittenOneByOne)
{
    const std::string contents[] = {
        "",
        "[Other]\r\nHost=x",
        "[S]\r\nHost=old\r\n\r\n\r\n[Other]\r\nUser=y\r\n",
        "[S]\r\nHost=old\r\n[s]\r\nUser=second\r\n",
        "[Other]\r\n[S]\r\nUser=kept",
        "  [ S ]  \nUser = u\n;User=c\n[Other]\n",
        std::string("\xFF\xFE[\0S\0]\0\r\0\n\0", 12),
    };
    const TIniValue values[] = {{"Host", "new"}, {"User", "u"}, {"Database", "db"}};
    for (const std::string& content : contents) {
        std::string oneByOne = content;
        for (const TIniValue& value : values)
            oneByOne = PrivateProfile::WriteUnlessRead(oneByOne, "S", value.key, value.value)
                           .value_or(oneByOne);
        IniFile ini(content);
        ini.WriteTexts("S", values);
        EXPECT_EQ(ini.Content(), oneByOne) << content;
    }
}

TEST(IniFile, NamesAndValuesThatWouldBreakTheFileCannotBeWritten)
{
    const TIniValue lineBreak[] = {{"Host", "x\r\n[Other]"}};
    const TIniValue fine[] = {{"Host", "x"}};
    EXPECT_FALSE(IniFile::CanWrite("S", lineBreak));
    EXPECT_FALSE(IniFile::CanWrite("S]x", fine));
    EXPECT_TRUE(IniFile::CanWrite("S", fine));
}

} // namespace
