#include "Cp1250.h"
#include "FileSystem.h"
#include "FileTestSupport.h"
#include "TempFolder.h"
#include "WriteJournal.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using platform::Failure;
using Names = std::vector<std::string>;

// Paths are code page 1250 inside dbsetup; the system keeps names in Unicode.
TEST(Win32FileSystem, PathsAreInTheCodePage)
{
    ASSERT_EQ(GetACP(), 1250u) << "the tests run under a Czech locale, LANG=cs_CZ.UTF-8";
    TempFolder folder;
    const std::string path = folder.Path().string() + "\\Databáze.dat"_cp1250;
    ASSERT_TRUE(storage::WriteFile(path, "x"));
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / L"Datab\u00E1ze.dat"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(FailureOf(storage::ReadFile(path)), std::nullopt);
    EXPECT_EQ(*storage::ReadFile(path), "x");
    EXPECT_EQ(platform::SystemFiles().Probe(path), platform::PathKind::File);
}

HANDLE Hold(const std::string& path, DWORD sharing)
{
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE);
    return handle;
}

// The companion may have the file open. Held without sharing, the file stays as it was; held
// with sharing of reading and writing but not of its deletion, it cannot be replaced, and is
// written in place instead. Either way no temporary file of ours is left behind.
TEST(Win32FileSystem, AFileAnotherProgramHolds)
{
    TempFolder folder;
    folder.Write("DB.dat", "old content");
    const std::string path = folder.File("DB.dat");
    {
        const HANDLE other = Hold(path, 0);
        EXPECT_EQ(FailureOf(storage::ReadFile(path)), SystemFailure(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(FailureOf(storage::WriteFile(path, "new")),
                  SystemFailure(ERROR_SHARING_VIOLATION));
        CloseHandle(other);
    }
    EXPECT_EQ(folder.Read("DB.dat"), "old content");
    {
        const HANDLE other = Hold(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_EQ(FailureOf(storage::ReadFile(path)), std::nullopt);
        EXPECT_TRUE(storage::WriteFile(path, "new"));
        CloseHandle(other);
    }
    EXPECT_EQ(folder.Read("DB.dat"), "new");
    // (Wine's ReplaceFileA, failing, leaves an rf*.tmp of its own behind.)
    Names ours = FolderEntries(folder);
    std::erase_if(ours, [](const std::string& name) { return !name.starts_with("DB.dat"); });
    EXPECT_EQ(ours, Names{"DB.dat"});
}

// A replacement would leave the file's other names with the old content.
TEST(Win32FileSystem, AFileWithASecondLinkIsWrittenInPlace)
{
    TempFolder folder;
    folder.Write("DB.dat", "old");
    ASSERT_TRUE(
        CreateHardLinkA(folder.File("link.dat").c_str(), folder.File("DB.dat").c_str(), nullptr));
    ASSERT_TRUE(storage::WriteFile(folder.File("DB.dat"), "new"));
    EXPECT_EQ(folder.Read("DB.dat"), "new");
    EXPECT_EQ(folder.Read("link.dat"), "new");
    EXPECT_EQ(FolderEntries(folder), (Names{"DB.dat", "link.dat"}));
}

// What a killed save left behind goes with the next write of the file: only what is named as
// our temporary files are and owned by us.
TEST(Win32FileSystem, RemovesTheTemporaryFilesOfKilledSavesAndNothingElse)
{
    TempFolder folder;
    folder.Write("DB.dat", "old");
    folder.Write("DB.dat.dbsetup-0123abcd.tmp", "ours");
    folder.Write("DB.dat.dbsetup-0123abcz.tmp", "not a name of ours");
    folder.Write("DB.dat.dbsetup-123.tmp", "not a name of ours");
    folder.Write("DB.dat.other.tmp", "another program's");
    folder.Write("DB.ini.dbsetup-0123abcd.tmp", "of another file");
    ASSERT_TRUE(storage::WriteFile(folder.File("DB.dat"), "new"));
    EXPECT_EQ(FolderEntries(folder),
              (Names{"DB.dat", "DB.dat.dbsetup-0123abcz.tmp", "DB.dat.dbsetup-123.tmp",
                     "DB.dat.other.tmp", "DB.ini.dbsetup-0123abcd.tmp"}));
}

// A device is never read: NUL gives nothing, CON waits for a keyboard.
TEST(Win32FileSystem, RefusesDevices)
{
    const std::optional<Failure> refusal = FailureOf(storage::ReadFile("NUL"));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Why(), Failure::Reason::NotARegularFile);
}

// While we read, the companion may still open the file to read and write it.
TEST(Win32FileSystem, ReadingSharesTheFile)
{
    TempFolder folder;
    folder.Write("DB.dat", "abcd");
    platform::Result<std::unique_ptr<platform::InputFile>> file =
        platform::SystemFiles().OpenInput(folder.File("DB.dat"));
    ASSERT_TRUE(file);
    const HANDLE other = Hold(folder.File("DB.dat"), FILE_SHARE_READ | FILE_SHARE_WRITE);
    CloseHandle(other);
    EXPECT_TRUE((*file)->Close());
}

// A write in place that the disk cannot hold is refused before its first byte, and a write in
// place killed half-way is put back at the next start.
TEST(Win32FileSystem, WritesInPlaceAreUndoneWhenCutShort)
{
    TempFolder folder;
    const std::string old = "[Databáze]\r\nHost=old\r\n"_cp1250;
    folder.Write("DB.ini", old);
    const std::string path = folder.File("DB.ini");
    {
        platform::Result<std::unique_ptr<platform::WriteJournal>> journal =
            platform::WriteJournal::Begin(path, old, old + "more");
        ASSERT_TRUE(journal);
        folder.Write("DB.ini", "[Dat"); // in place, as a write cut short leaves it
        // Still held: another dbsetup leaves a write under way alone.
        EXPECT_EQ(platform::RecoverInterruptedWrites(), Names{});
    } // the writer ends without ending its journal
    EXPECT_EQ(platform::RecoverInterruptedWrites(), Names{path});
    EXPECT_EQ(folder.Read("DB.ini"), old);
    EXPECT_EQ(platform::RecoverInterruptedWrites(), Names{});
}

} // namespace
