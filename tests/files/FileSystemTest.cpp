#include "FileSystem.h"

#include "FaultyFileSystem.h"
#include "FileLock.h"
#include "FileTestSupport.h"
#include "TempFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::Failure;
using Names = std::vector<std::string>;

std::span<const std::byte> Bytes(std::string_view text)
{
    return std::as_bytes(std::span(text));
}

std::unique_ptr<platform::ReplacementFile> OpenReplacement(const std::string& path)
{
    platform::Result<std::unique_ptr<platform::ReplacementFile>> file =
        platform::SystemFiles().OpenReplacement(path);
    EXPECT_EQ(FailureOf(file), std::nullopt);
    return file ? std::move(*file) : nullptr;
}

TEST(ReplacementFile, OldFileStaysUntilCommit)
{
    TempFolder folder;
    folder.Write("DB.ini", "old");
    auto file = OpenReplacement(folder.File("DB.ini"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write(Bytes("new content")));
    EXPECT_EQ(folder.Read("DB.ini"), "old");

    ASSERT_TRUE(file->Commit());
    EXPECT_EQ(folder.Read("DB.ini"), "new content");
    file.reset();
    EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
}

TEST(ReplacementFile, DroppedWithoutCommitLeavesNothingBehind)
{
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing file" : "new file");
        TempFolder folder;
        if (existing)
            folder.Write("DB.ini", "old");
        auto file = OpenReplacement(folder.File("DB.ini"));
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write(Bytes("new")));
        file.reset();

        EXPECT_EQ(FolderEntries(folder), existing ? Names{"DB.ini"} : Names{});
        if (existing) {
            EXPECT_EQ(folder.Read("DB.ini"), "old");
        }
    }
}

TEST(ReplacementFile, RefusedTargetsStayAsTheyWere)
{
#ifdef _WIN32
    constexpr int kIsDirectory = 5;
#else
    constexpr int kIsDirectory = EISDIR;
#endif
    struct Case
    {
        const char* name;
        std::function<void(const TempFolder&)> prepare;
        const char* target;
        int error;
    };
    const Case cases[] = {
        {"read-only file",
         [](const TempFolder& f) {
             f.Write("DB.ini", "old");
             f.MakeReadOnly("DB.ini");
         },
         "DB.ini", kAccessDenied},
        {"directory",
         [](const TempFolder& f) { std::filesystem::create_directory(f.Path() / "DB.ini"); },
         "DB.ini", kIsDirectory},
        {"missing folder", [](const TempFolder&) {}, "missing/DB.ini", kFolderNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.prepare(folder);
        const Names before = FolderEntries(folder);

        EXPECT_EQ(FailureOf(platform::SystemFiles().OpenReplacement(folder.File(c.target))),
                  SystemFailure(c.error));
        EXPECT_EQ(FolderEntries(folder), before);
    }
}

// A file larger than any settings file is refused when it is opened, before anything of it is
// read; one of exactly the limit is read whole.
TEST(InputFile, FilesLargerThanTheLimitAreRefusedUnread)
{
    TempFolder folder;
    folder.Write("limit.ini", "");
    folder.Write("larger.ini", "");
    std::filesystem::resize_file(folder.Path() / "limit.ini", platform::kMaxSettingsFileSize);
    std::filesystem::resize_file(folder.Path() / "larger.ini", platform::kMaxSettingsFileSize + 1);

    const std::optional<Failure> refusal =
        FailureOf(platform::SystemFiles().OpenInput(folder.File("larger.ini")));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Why(), Failure::Reason::TooLarge);
    EXPECT_TRUE(refusal->RefusedReading());
    EXPECT_EQ(FailureOf(platform::ReadWholeFile(folder.File("larger.ini"))), refusal);

    const platform::Result<std::string> content = platform::ReadWholeFile(folder.File("limit.ini"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->size(), platform::kMaxSettingsFileSize);
}

TEST(FileSystem, ProbeTellsFilesFromFolders)
{
    TempFolder folder;
    folder.Write("file", "x");
    std::filesystem::create_directory(folder.Path() / "folder");
    platform::FileSystem& files = platform::SystemFiles();
    EXPECT_EQ(files.Probe(folder.File("file")), platform::PathKind::File);
    EXPECT_EQ(files.Probe(folder.File("folder")), platform::PathKind::Directory);
    EXPECT_EQ(files.Probe(folder.File("missing")), platform::PathKind::Missing);
    EXPECT_EQ(files.Probe(folder.File("missing/file")), platform::PathKind::Missing);
}

TEST(WholeFile, ReplaceThenReadKeepsEveryByte)
{
    TempFolder folder;
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    const std::string path = folder.File("DB.ini");

    for (const std::string& content : {all, std::string()}) {
        ASSERT_TRUE(platform::WriteWholeFile(path, content));
        const platform::Result<std::string> read = platform::ReadWholeFile(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, content);
    }
    EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
}

TEST(WholeFile, MissingFileGivesItsError)
{
    TempFolder folder;
    EXPECT_EQ(FailureOf(platform::ReadWholeFile(folder.File("missing.ini"))),
              SystemFailure(kFileNotFound));
}

// Opening, writing and committing: a failure at any of them leaves the old file whole.
TEST(WholeFile, GoesThroughTheCurrentFileSystem)
{
    constexpr int kInjected = 28;
    TempFolder folder;
    folder.Write("DB.ini", "old");
    const std::string path = folder.File("DB.ini");

    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE(at);
        FaultyFileSystem faulty(at, kInjected);
        platform::ScopedFileSystem scope(faulty);
        EXPECT_EQ(FailureOf(platform::WriteWholeFile(path, "new")), SystemFailure(kInjected));
        EXPECT_EQ(folder.Read("DB.ini"), "old");
        EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
    }
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE(at);
        FaultyFileSystem faulty(at, kInjected);
        platform::ScopedFileSystem scope(faulty);
        EXPECT_EQ(FailureOf(platform::ReadWholeFile(path)), SystemFailure(kInjected));
    }
    // The system's file system is back once the scope has ended.
    EXPECT_TRUE(platform::WriteWholeFile(path, "new"));
    EXPECT_EQ(folder.Read("DB.ini"), "new");
}

// The locks of a save: one holder at a time, whoever takes them (another process or another save
// of this one), however many of the files share a folder. The files stay readable.
TEST(SaveLocks, OneHolderAtATime)
{
    TempFolder folder;
    folder.Write("DB.ini", "content");
    std::filesystem::create_directory(folder.Path() / "other");
    const std::vector<std::string> files = {folder.File("DB.ini"), folder.File("DB.dat"),
                                            folder.File("other/dbsetup.ini")};
    platform::Result<std::unique_ptr<platform::SaveLocks>> first =
        platform::TryLockForSaving(files);
    ASSERT_TRUE(first);

    for (const std::vector<std::string>& second :
         {files, std::vector<std::string>{folder.File("other/dbsetup.ini")}}) {
        const std::optional<Failure> busy = FailureOf(platform::TryLockForSaving(second));
        ASSERT_TRUE(busy);
        EXPECT_EQ(busy->Why(), Failure::Reason::Busy);
    }
    EXPECT_EQ(folder.Read("DB.ini"), "content");

    first = Failure::Unexpected(); // released
    EXPECT_TRUE(platform::TryLockForSaving(files));
}

} // namespace
