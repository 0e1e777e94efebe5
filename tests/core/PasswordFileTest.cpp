#include "PasswordFile.h"

#include "Cp1250.h"
#include "FaultyFileSystem.h"
#include "FileLimits.h"
#include "FileReading.h"
#include "FileTestSupport.h"
#include "FileTransaction.h"
#include "ProgramFolder.h"
#include "SettingsFiles.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using base::Failure;
using Names = std::vector<std::string>;
using namespace Settings;

// The number of counted operations an action on the files takes, found by doing it.
template <typename Action> int OperationsOf(Action action)
{
    FaultyFileSystem counting;
    platform::ScopedFileSystem scope(counting);
    action();
    return counting.Counted();
}

// The settings as the start reads them, with the password file named passw in folder.
TSettings Start(const TempFolder& folder, const std::string& passw = "DB.dat")
{
    folder.Write("dbsetup.ini", "[Ini]\r\nPassw=" + passw + "\r\n");
    return ReadSettings(ProgramIn(folder));
}

TEST(PasswordFile, ReadsWhatWasWrittenAndTakesItsKey)
{
    TempFolder folder;
    folder.Write("DB.dat", PasswordFileFormat::Encode(-77, "tajné heslo"_cp1250));
    const TSettings settings = Start(folder);
    EXPECT_EQ(settings.Password.password, "tajné heslo"_cp1250);
    EXPECT_TRUE(settings.Password.complete);
    EXPECT_EQ(settings.Values.password, "tajné heslo"_cp1250);
    EXPECT_EQ(settings.PasswordKey, -77);
}

// No file is no failure: the empty password, and the default key. A file cut short gives what it
// holds and its key, and says it was not whole; an empty password gives the default key.
TEST(PasswordFile, ReadsAMissingOrShortFile)
{
    TempFolder folder;
    TSettings settings = Start(folder, "missing.dat");
    EXPECT_EQ(settings.Password.password, "");
    EXPECT_EQ(settings.PasswordKey, DefaultPasswordKey);

    folder.Write("DB.dat", PasswordFileFormat::Encode(9, "abc").substr(0, 14));
    settings = Start(folder);
    EXPECT_EQ(settings.Password.password, "a");
    EXPECT_FALSE(settings.Password.complete);
    EXPECT_EQ(settings.PasswordKey, 9);

    folder.Write("DB.dat", PasswordFileFormat::Encode(9, ""));
    EXPECT_EQ(Start(folder).PasswordKey, DefaultPasswordKey);
}

// A file larger than any password file is refused before it is read, whatever its length field
// claims; a folder is no password file either; a read that fails gives its failure. None of them
// is decoded, and the key is the default.
TEST(PasswordFile, AFileThatIsNotReadHoldsNoPassword)
{
    TempFolder folder;
    folder.Write("DB.dat", PasswordFileFormat::Encode(-77, "secret"));
    folder.Write("huge.dat", PasswordFileFormat::Encode(0, "x"));
    std::filesystem::resize_file(folder.Path() / "huge.dat", storage::kMaxSettingsFileSize + 1);
    std::filesystem::create_directory(folder.Path() / "folder.dat");
    const struct
    {
        const char* name;
        Failure::Reason reason;
        int failingRead;
    } rows[] = {{"huge.dat", Failure::Reason::TooLarge, 0},
                {"folder.dat", Failure::Reason::NotARegularFile, 0},
                {"DB.dat", Failure::Reason::System, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FaultyFileSystem faulty(row.failingRead, 5, FaultyFileSystem::Operation::Read,
                                folder.File(row.name));
        const platform::ScopedFileSystem scope(faulty);
        const TSettings settings = Start(folder, row.name);
        ASSERT_TRUE(settings.PasswordFile.Refusal);
        EXPECT_EQ(settings.PasswordFile.Refusal->Why(), row.reason);
        EXPECT_EQ(settings.Password.password, "");
        EXPECT_EQ(settings.PasswordKey, DefaultPasswordKey);
    }
}

TEST(PasswordFile, RefusedWritesCreateOrChangeNothing)
{
    TempFolder folder;
    const std::string old = PasswordFileFormat::Encode(3, "old");
    folder.Write("DB.dat", old);
    folder.MakeReadOnly("DB.dat");

    EXPECT_EQ(
        FailureOf(storage::WriteFile(folder.File("DB.dat"), PasswordFileFormat::Encode(3, "new"))),
        SystemFailure(kAccessDenied));
    EXPECT_EQ(FailureOf(storage::WriteFile(folder.File("missing/DB.dat"),
                                           PasswordFileFormat::Encode(7, "heslo"))),
              SystemFailure(kFolderNotFound));
    EXPECT_EQ(folder.Read("DB.dat"), old);
    EXPECT_EQ(FolderEntries(folder), Names{"DB.dat"});
}

// A write that fails anywhere leaves the old file byte for byte, or no file where there was none,
// and nothing else.
TEST(PasswordFile, FailedWriteLeavesTheOldFile)
{
    constexpr int kInjected = 28;
    const std::string old = PasswordFileFormat::Encode(11, "staré heslo"_cp1250);
    const std::string content = PasswordFileFormat::Encode(42, "nové"_cp1250);
    for (const bool existing : {true, false}) {
        const int operations = OperationsOf([&] {
            TempFolder folder;
            if (existing)
                folder.Write("DB.dat", old);
            static_cast<void>(storage::WriteFile(folder.File("DB.dat"), content));
        });
        // The file opened (or found missing) and read, the new one opened, written whole in one
        // write, and committed.
        ASSERT_EQ(operations, existing ? 5 : 4);
        // An opening that fails where there is no file is the file not being there.
        for (int at = existing ? 1 : 2; at <= operations; ++at) {
            SCOPED_TRACE(::testing::Message() << "existing " << existing << ", operation " << at);
            TempFolder folder;
            if (existing)
                folder.Write("DB.dat", old);
            FaultyFileSystem faulty(at, kInjected);
            platform::ScopedFileSystem scope(faulty);

            EXPECT_EQ(FailureOf(storage::WriteFile(folder.File("DB.dat"), content)),
                      SystemFailure(kInjected));
            EXPECT_EQ(FolderEntries(folder), existing ? Names{"DB.dat"} : Names{});
            if (existing) {
                EXPECT_EQ(folder.Read("DB.dat"), old);
            }
        }
    }
}

} // namespace
