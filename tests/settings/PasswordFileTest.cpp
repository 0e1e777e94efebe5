#include "PasswordFile.h"

#include "Cp1250.h"
#include "FaultyFileSystem.h"
#include "FileLimits.h"
#include "FileReading.h"
#include "FileTestSupport.h"
#include "FileTransaction.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using platform::Failure;
using Names = std::vector<std::string>;
using namespace SettingsForm;

// The number of counted operations an action on the files takes, found by doing it.
template <typename Action> int OperationsOf(Action action)
{
    FaultyFileSystem counting;
    platform::ScopedFileSystem scope(counting);
    action();
    return counting.Counted();
}

TEST(PasswordFile, ReadsWhatWasWrittenAndTakesItsKey)
{
    TempFolder folder;
    const std::string path = folder.File("DB.dat");
    folder.Write("DB.dat", PasswordFileFormat::Encode(-77, "tajné heslo"_cp1250));

    const platform::Result<PasswordFileFormat::Decoded> read = ReadPasswordFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->password, "tajné heslo"_cp1250);
    EXPECT_TRUE(read->complete);
    EXPECT_EQ(PasswordKey(*read), -77);
    // One read of the whole file is all a password takes.
    EXPECT_EQ(OperationsOf([&] { static_cast<void>(ReadPasswordFile(path)); }),
              3); // open, read, close
}

// No file is no failure: the empty password, and the default key. A file cut short gives what it
// holds and its key, and says it was not whole; an empty password gives the default key.
TEST(PasswordFile, ReadsAMissingOrShortFile)
{
    TempFolder folder;
    const platform::Result<PasswordFileFormat::Decoded> missing =
        ReadPasswordFile(folder.File("missing.dat"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->password, "");
    EXPECT_EQ(PasswordKey(*missing), DefaultPasswordKey);

    folder.Write("DB.dat", PasswordFileFormat::Encode(9, "abc").substr(0, 14));
    const platform::Result<PasswordFileFormat::Decoded> cut =
        ReadPasswordFile(folder.File("DB.dat"));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->password, "a");
    EXPECT_FALSE(cut->complete);
    EXPECT_EQ(PasswordKey(*cut), 9);

    folder.Write("DB.dat", PasswordFileFormat::Encode(9, ""));
    const platform::Result<PasswordFileFormat::Decoded> empty =
        ReadPasswordFile(folder.File("DB.dat"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(PasswordKey(*empty), DefaultPasswordKey);
}

// A file larger than any password file is refused before it is read, whatever its length field
// claims; a folder is no password file either.
TEST(PasswordFile, RefusesWhatIsNoPasswordFile)
{
    TempFolder folder;
    folder.Write("DB.dat", PasswordFileFormat::Encode(0, "x"));
    std::filesystem::resize_file(folder.Path() / "DB.dat", storage::kMaxSettingsFileSize + 1);
    std::filesystem::create_directory(folder.Path() / "folder.dat");
    const struct
    {
        const char* name;
        Failure::Reason reason;
    } rows[] = {{"DB.dat", Failure::Reason::TooLarge},
                {"folder.dat", Failure::Reason::NotARegularFile}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<Failure> failure = FailureOf(ReadPasswordFile(folder.File(row.name)));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Why(), row.reason);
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

// Whatever fails, nothing is decoded from a file that was not read whole.
TEST(PasswordFile, FailedReadGivesItsFailure)
{
    constexpr int kInjected = 5;
    TempFolder folder;
    const std::string path = folder.File("DB.dat");
    folder.Write("DB.dat", PasswordFileFormat::Encode(-77, "secret"));
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE(at);
        FaultyFileSystem faulty(at, kInjected);
        platform::ScopedFileSystem scope(faulty);
        EXPECT_EQ(FailureOf(ReadPasswordFile(path)), SystemFailure(kInjected));
    }
}

} // namespace
