#include "FileSystem.h"

#include "FileLock.h"
#include "FaultyFileSystem.h"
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
    std::unique_ptr<platform::ReplacementFile> file;
    EXPECT_EQ(platform::SystemFiles().OpenReplacement(path, file), std::nullopt);
    return file;
}

TEST(ReplacementFile, OldFileStaysUntilCommit)
{
    TempFolder folder;
    folder.Write("DB.ini", "old");
    auto file = OpenReplacement(folder.File("DB.ini"));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Write(Bytes("new content")), std::nullopt);
    EXPECT_EQ(folder.Read("DB.ini"), "old");

    ASSERT_EQ(file->Commit(), std::nullopt);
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
        ASSERT_EQ(file->Write(Bytes("new")), std::nullopt);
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

        std::unique_ptr<platform::ReplacementFile> file;
        EXPECT_EQ(platform::SystemFiles().OpenReplacement(folder.File(c.target), file),
                  SystemFailure(c.error));
        EXPECT_FALSE(file);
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

    std::unique_ptr<platform::InputFile> file;
    const std::optional<Failure> refusal =
        platform::SystemFiles().OpenInput(folder.File("larger.ini"), file);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Why(), Failure::Reason::TooLarge);
    EXPECT_TRUE(refusal->RefusedReading());
    EXPECT_FALSE(file);
    EXPECT_EQ(platform::ReadingRefusal(folder.File("larger.ini")), refusal);

    std::string content;
    EXPECT_EQ(platform::ReadWholeFile(folder.File("larger.ini"), content), refusal);
    EXPECT_EQ(platform::ReadWholeFile(folder.File("limit.ini"), content), std::nullopt);
    EXPECT_EQ(content.size(), platform::kMaxSettingsFileSize);
    EXPECT_EQ(platform::ReadingRefusal(folder.File("limit.ini")), std::nullopt);
}

// Only what is there and refused counts: no file and a folder are for the caller to judge.
TEST(InputFile, ReadingRefusalNamesNothingThatIsNotThere)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "folder.ini");
    EXPECT_EQ(platform::ReadingRefusal(folder.File("missing.ini")), std::nullopt);
    EXPECT_EQ(platform::ReadingRefusal(folder.File("missing/DB.ini")), std::nullopt);
    EXPECT_EQ(platform::ReadingRefusal(folder.File("folder.ini")), std::nullopt);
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
        ASSERT_EQ(platform::WriteWholeFile(path, content), std::nullopt);
        std::string read = "stale";
        ASSERT_EQ(platform::ReadWholeFile(path, read), std::nullopt);
        EXPECT_EQ(read, content);
    }
    EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
}

TEST(WholeFile, MissingFileGivesItsErrorAndNoContent)
{
    TempFolder folder;
    std::string content = "stale";
    EXPECT_EQ(platform::ReadWholeFile(folder.File("missing.ini"), content),
              SystemFailure(kFileNotFound));
    EXPECT_EQ(content, "");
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
        EXPECT_EQ(platform::WriteWholeFile(path, "new"), SystemFailure(kInjected));
        EXPECT_EQ(folder.Read("DB.ini"), "old");
        EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
    }
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE(at);
        FaultyFileSystem faulty(at, kInjected);
        platform::ScopedFileSystem scope(faulty);
        std::string content;
        EXPECT_EQ(platform::ReadWholeFile(path, content), SystemFailure(kInjected));
        EXPECT_EQ(content, "");
    }
    // The system's file system is back once the scope has ended.
    EXPECT_EQ(platform::WriteWholeFile(path, "new"), std::nullopt);
    EXPECT_EQ(folder.Read("DB.ini"), "new");
}

// One lock on a file at a time, whoever takes it: another process or another opening in this
// one. The locked file stays readable.
TEST(FileLock, OneHolderAtATime)
{
    TempFolder folder;
    folder.Write("program", "code");
    const std::string path = folder.File("program");
    std::unique_ptr<platform::FileLock> first;
    std::unique_ptr<platform::FileLock> second;
    ASSERT_EQ(platform::TryLockFile(path, first), std::nullopt);
    ASSERT_TRUE(first);

    const std::optional<Failure> busy = platform::TryLockFile(path, second);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->Why(), Failure::Reason::Busy);
    EXPECT_FALSE(second);
    EXPECT_EQ(folder.Read("program"), "code");

    first.reset();
    EXPECT_EQ(platform::TryLockFile(path, second), std::nullopt);
    EXPECT_TRUE(second);
    EXPECT_EQ(platform::TryLockFile(folder.File("missing"), first), SystemFailure(kFileNotFound));
}

} // namespace
