#include "platform/win32/Win32Profile.h"

#include "../IniConformance.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

class Win32Conformance : public testing::TestWithParam<IniCase>
{
};

// The system lays out the file its own way, so only what it reads back is compared.
TEST_P(Win32Conformance, Reads)
{
    if (!GetParam().knownDifference.empty())
        GTEST_SKIP() << GetParam().knownDifference;
    platform::Win32Profile profile;
    RunIniCase(profile, GetParam(), CompareFiles::No);
}

INSTANTIATE_TEST_SUITE_P(IniCases, Win32Conformance, testing::ValuesIn(IniCases::All()),
                         IniCaseName);

TEST(Win32Profile, RefusedWritesGiveTheSystemsErrorNumber)
{
    TempFolder folder;
    folder.Write("settings.ini", "[S]\r\nk=1\r\n");
    platform::Win32Profile profile;
    EXPECT_EQ(profile.WriteString(folder.File("settings.ini"), "S", "k", "x\r\n[T]"),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(profile.WriteString(folder.File("missing\\settings.ini"), "S", "k", "2"),
              ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(folder.Read("settings.ini"), "[S]\r\nk=1\r\n");
}

} // namespace
