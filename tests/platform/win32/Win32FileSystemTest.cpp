#include "files/FileTestSupport.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using platform::kNoError;
using Names = std::vector<std::string>;

// Paths are code page 1250 inside dbsetup; the system keeps names in Unicode.
TEST(Win32FileSystem, PathsAreInTheCodePage)
{
    ASSERT_EQ(GetACP(), 1250u) << "the tests run under a Czech locale, LANG=cs_CZ.UTF-8";
    TempFolder folder;
    const std::string path = folder.Path().string() + "\\Datab\xE1ze.dat";
    ASSERT_EQ(platform::ReplaceFileAtomically(path, "x"), kNoError);
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / L"Datab\u00E1ze.dat"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

    std::string content;
    EXPECT_EQ(platform::ReadWholeFile(path, content), kNoError);
    EXPECT_EQ(content, "x");
    EXPECT_EQ(platform::SystemFiles().Probe(path), platform::PathKind::File);
}

HANDLE Hold(const std::string& path, DWORD sharing)
{
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE);
    return handle;
}

// The companion may have the file open. However it holds it, the old file stays whole and no
// temporary file is left behind.
TEST(Win32FileSystem, AFileAnotherProgramHolds)
{
    TempFolder folder;
    folder.Write("DB.dat", "old");
    const std::string path = folder.File("DB.dat");
    std::string content;
    {
        // Holding it without sharing keeps everyone else out.
        const HANDLE other = Hold(path, 0);
        EXPECT_EQ(platform::ReadWholeFile(path, content), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(platform::ReplaceFileAtomically(path, "new"), ERROR_SHARING_VIOLATION);
        CloseHandle(other);
    }
    {
        // Sharing reading and writing lets us read it, and write beside it, but the new content
        // cannot take the place of a file that is open without sharing its deletion.
        const HANDLE other = Hold(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_EQ(platform::ReadWholeFile(path, content), kNoError);
        EXPECT_EQ(content, "old");
        EXPECT_NE(platform::ReplaceFileAtomically(path, "new"), kNoError);
        CloseHandle(other);
    }
    EXPECT_EQ(folder.Read("DB.dat"), "old");
    // Our temporary files are named after the target. (Wine's ReplaceFileA, failing, leaves an
    // rf*.tmp of its own behind.)
    Names ours = FolderEntries(folder);
    std::erase_if(ours, [](const std::string& name) { return !name.starts_with("DB.dat"); });
    EXPECT_EQ(ours, Names{"DB.dat"});
}

// While we read, the companion may still open the file to read and write it.
TEST(Win32FileSystem, ReadingSharesTheFile)
{
    TempFolder folder;
    folder.Write("DB.dat", "abcd");
    std::unique_ptr<platform::InputFile> file;
    ASSERT_EQ(platform::SystemFiles().OpenInput(folder.File("DB.dat"), file), kNoError);
    const HANDLE other = Hold(folder.File("DB.dat"), FILE_SHARE_READ | FILE_SHARE_WRITE);
    CloseHandle(other);
    EXPECT_EQ(file->Close(), kNoError);
}

} // namespace
