#include "Win32Profile.h"

#include "../IniConformance.h"
#include "FileTestSupport.h"
#include "SystemFailure.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

bool RunningUnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

class Win32Conformance : public testing::TestWithParam<IniCase>
{
};

// The system lays out the file its own way (Wine rewrites all of it), so only what it reads back
// is compared.
TEST_P(Win32Conformance, Reads)
{
    if (!GetParam().wineDiffers.empty() && RunningUnderWine())
        GTEST_SKIP() << GetParam().wineDiffers;
    platform::Win32Profile profile;
    RunIniCase(profile, GetParam(), CompareFiles::No);
}

INSTANTIATE_TEST_SUITE_P(IniCases, Win32Conformance, testing::ValuesIn(IniCases::All()),
                         IniCaseName);

TEST(Win32Profile, RefusedWritesGiveTheSystemsErrorNumberAndChangeNothing)
{
    const std::string original = "[S]\r\nk=1\r\n";
    TempFolder folder;
    folder.Write("settings.ini", original);
    folder.Write("read-only.ini", original);
    folder.MakeReadOnly("read-only.ini");
    folder.Write("locked.ini", original);
    const HANDLE locked = CreateFileA(folder.File("locked.ini").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);

    struct Row
    {
        const char* file;
        const char* value;
        int error;
    };
    const Row rows[] = {
        {"settings.ini", "x\r\n[T]", ERROR_INVALID_PARAMETER},
        {"missing\\settings.ini", "2", ERROR_PATH_NOT_FOUND},
        {"read-only.ini", "2", ERROR_ACCESS_DENIED},
        {"read-only.ini", "1", ERROR_ACCESS_DENIED},
        {"locked.ini", "2", ERROR_SHARING_VIOLATION},
    };
    platform::Win32Profile profile;
    for (const Row& row : rows)
        EXPECT_EQ(FailureOf(WriteOne(profile, folder.File(row.file), "S", "k", row.value)),
                  SystemFailure(row.error))
            << row.file << ": " << row.value;
    CloseHandle(locked);

    for (const char* file : {"settings.ini", "read-only.ini", "locked.ini"})
        EXPECT_EQ(folder.Read(file), original) << file;
    EXPECT_FALSE(folder.Exists("missing"));
}

} // namespace
