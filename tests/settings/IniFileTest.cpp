#include "IniFile.h"

#include "FileTestSupport.h"

#include <climits>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

// A backend over fixed values that records the writes it is asked for.
class StubProfile final : public platform::ProfileBackend
{
public:
    std::map<std::string, std::string> values; // by key; every section alike
    std::vector<std::string> reads;            // keys
    std::vector<std::string> writes;           // "key=value"
    std::optional<platform::Failure> refusal;

    std::string ReadString(const std::string&, std::string_view, std::string_view key,
                           std::string_view defaultValue) override
    {
        reads.emplace_back(key);
        const auto found = values.find(std::string(key));
        return found != values.end() ? found->second : std::string(defaultValue);
    }

    platform::Result<> WriteStrings(const std::string&, std::string_view,
                                    std::span<const platform::ProfileValue> written) override
    {
        for (const platform::ProfileValue& value : written)
            writes.push_back(std::string(value.key) + "=" + value.value);
        if (refusal)
            return *refusal;
        return {};
    }
};

TEST(IniFile, IntegersAndSwitchesFallBackToTheirDefaults)
{
    StubProfile profile;
    profile.values = {{"Hex", "0x20000"}, {"Word", "True"}, {"Two", "2"},
                      {"HexOne", "0x1"},  {"Zero", "0"},    {"Blank", ""}};
    const IniFile ini("settings.ini", profile);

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

// Every value goes to the backend exactly as given: no quotes are added around blanks or quotes,
// as the profile functions add none.
TEST(IniFile, WritesValuesAsGiven)
{
    StubProfile profile;
    IniFile ini("settings.ini", profile);
    const platform::ProfileValue values[] = {
        {"Max", IniFile::IntegerText(131072)},
        {"Min", IniFile::IntegerText(INT32_MIN)},
        {"On", IniFile::SwitchText(true)},
        {"Off", IniFile::SwitchText(false)},
        {"Empty", ""},
        {"Blank", " "},
        {"Padded", " x"},
        {"Quoted", "\"q\""},
    };
    ASSERT_TRUE(ini.WriteTexts("S", values));
    EXPECT_EQ(profile.writes,
              (std::vector<std::string>{"Max=131072", "Min=-2147483648", "On=1", "Off=0",
                                        "Empty=", "Blank= ", "Padded= x", "Quoted=\"q\""}));
}

TEST(IniFile, RefusedWritesGiveTheBackendsFailure)
{
    StubProfile profile;
    profile.refusal = SystemFailure(13);
    IniFile ini("settings.ini", profile);
    const platform::ProfileValue values[] = {{"Bin", "1"}};
    EXPECT_EQ(FailureOf(ini.WriteTexts("S", values)), SystemFailure(13));
}

// A file refused for reading is left alone: it reads as defaults, and its refusal is the answer
// to every write.
TEST(IniFile, ARefusedFileIsNeverTouched)
{
    StubProfile profile;
    profile.values = {{"Host", "stored"}};
    const platform::Failure refusal =
        platform::Failure::WithSystemNumber(platform::Failure::Reason::TooLarge, 27);
    IniFile ini("huge.ini", refusal, profile);

    EXPECT_EQ(ini.ReadText("S", "Host", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("S", "Host", 5), 5);
    const platform::ProfileValue values[] = {{"Host", "new"}};
    EXPECT_EQ(FailureOf(ini.WriteTexts("S", values)), refusal);
    EXPECT_TRUE(profile.reads.empty());
    EXPECT_TRUE(profile.writes.empty());
}

} // namespace
