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

    std::optional<platform::Failure> WriteString(const std::string&, std::string_view,
                                                 std::string_view key,
                                                 std::string_view value) override
    {
        writes.push_back(std::string(key) + "=" + std::string(value));
        return refusal;
    }
};

TEST(ParseIniInteger, AcceptsDecimalAndHexadecimalThatFit32Bits)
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
        EXPECT_EQ(ParseIniInteger(text), expected) << '"' << text << '"';
}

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

TEST(IniFile, WritesDecimalIntegersAndSwitchesAsOneOrZero)
{
    StubProfile profile;
    IniFile ini("settings.ini", profile);
    ini.WriteInteger("S", "Max", 131072);
    ini.WriteInteger("S", "Min", INT32_MIN);
    ini.WriteSwitch("S", "On", true);
    ini.WriteSwitch("S", "Off", false);
    ini.WriteText("S", "Empty", "");
    EXPECT_EQ(profile.writes, (std::vector<std::string>{"Max=131072", "Min=-2147483648", "On=1",
                                                        "Off=0", "Empty="}));
}

TEST(IniFile, RefusedWritesThrowWithTheSystemsErrorNumber)
{
    StubProfile profile;
    IniFile ini("settings.ini", profile);

    try {
        ini.WriteText("S", "Host", "x\r\n[Other]\r\ny=1");
        FAIL() << "a structure-breaking value was accepted";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(error.Path(), "settings.ini");
        EXPECT_EQ(error.Failure(), std::nullopt);
    }
    EXPECT_THROW(ini.WriteText("S", "a=b", "1"), IniWriteError);
    EXPECT_TRUE(profile.writes.empty());

    profile.refusal = SystemFailure(13);
    try {
        ini.WriteSwitch("S", "Bin", true);
        FAIL() << "a refusal of the backend was taken for success";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(error.Failure(), SystemFailure(13));
    }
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
    try {
        ini.WriteText("S", "Host", "new");
        FAIL() << "a refused file was written";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(error.Path(), "huge.ini");
        EXPECT_EQ(error.Failure(), refusal);
    }
    EXPECT_TRUE(profile.reads.empty());
    EXPECT_TRUE(profile.writes.empty());
}

} // namespace
