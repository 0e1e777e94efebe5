#include "platform/FileSystem.h"

#include "files/FileTestSupport.h"
#include "support/FaultyFileSystem.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::kNoError;
using platform::OsError;
using Names = std::vector<std::string>;

std::span<const std::byte> Bytes(std::string_view text)
{
    return std::as_bytes(std::span(text));
}

std::unique_ptr<platform::ReplacementFile> OpenReplacement(const std::string& path)
{
    std::unique_ptr<platform::ReplacementFile> file;
    EXPECT_EQ(platform::SystemFiles().OpenReplacement(path, file), kNoError);
    return file;
}

TEST(ReplacementFile, OldFileStaysUntilCommit)
{
    TempFolder folder;
    folder.Write("DB.ini", "old");
    auto file = OpenReplacement(folder.File("DB.ini"));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Write(Bytes("new content")), kNoError);
    EXPECT_EQ(folder.Read("DB.ini"), "old");

    ASSERT_EQ(file->Commit(), kNoError);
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
        ASSERT_EQ(file->Write(Bytes("new")), kNoError);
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
    constexpr OsError kIsDirectory = 5;
#else
    constexpr OsError kIsDirectory = EISDIR;
#endif
    struct Case
    {
        const char* name;
        std::function<void(const TempFolder&)> prepare;
        const char* target;
        OsError error;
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
        EXPECT_EQ(platform::SystemFiles().OpenReplacement(folder.File(c.target), file), c.error);
        EXPECT_FALSE(file);
        EXPECT_EQ(FolderEntries(folder), before);
    }
}

TEST(InputFile, ReadsExactlyWhatIsAskedOrReportsTheEnd)
{
    TempFolder folder;
    folder.Write("data", "abcdef");
    std::unique_ptr<platform::InputFile> file;
    ASSERT_EQ(platform::SystemFiles().OpenInput(folder.File("data"), file), kNoError);

    std::string buffer(4, '\0');
    const auto target = std::as_writable_bytes(std::span(buffer));
    ASSERT_EQ(file->Read(target), kNoError);
    EXPECT_EQ(buffer, "abcd");
    EXPECT_EQ(file->Read(target), platform::kEndOfFile);
    EXPECT_EQ(file->Close(), kNoError);
}

TEST(InputFile, ReadToEndTakesTheRest)
{
    TempFolder folder;
    folder.Write("data", "abcdef");
    std::unique_ptr<platform::InputFile> file;
    ASSERT_EQ(platform::SystemFiles().OpenInput(folder.File("data"), file), kNoError);

    std::string start(2, '\0');
    ASSERT_EQ(file->Read(std::as_writable_bytes(std::span(start))), kNoError);
    std::string rest;
    ASSERT_EQ(file->ReadToEnd(rest), kNoError);
    EXPECT_EQ(rest, "cdef");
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
        ASSERT_EQ(platform::ReplaceFileAtomically(path, content), kNoError);
        std::string read = "stale";
        ASSERT_EQ(platform::ReadWholeFile(path, read), kNoError);
        EXPECT_EQ(read, content);
    }
    EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
}

TEST(WholeFile, MissingFileGivesItsErrorAndNoContent)
{
    TempFolder folder;
    std::string content = "stale";
    EXPECT_EQ(platform::ReadWholeFile(folder.File("missing.ini"), content), kFileNotFound);
    EXPECT_EQ(content, "");
}

// Opening, writing and committing: a failure at any of them leaves the old file whole.
TEST(WholeFile, GoesThroughTheCurrentFileSystem)
{
    constexpr OsError kInjected = 28;
    TempFolder folder;
    folder.Write("DB.ini", "old");
    const std::string path = folder.File("DB.ini");

    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE(at);
        FaultyFileSystem faulty(at, kInjected);
        platform::ScopedFileSystem scope(faulty);
        EXPECT_EQ(platform::ReplaceFileAtomically(path, "new"), kInjected);
        EXPECT_EQ(folder.Read("DB.ini"), "old");
        EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
    }
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE(at);
        FaultyFileSystem faulty(at, kInjected);
        platform::ScopedFileSystem scope(faulty);
        std::string content;
        EXPECT_EQ(platform::ReadWholeFile(path, content), kInjected);
        EXPECT_EQ(content, "");
    }
    // The system's file system is back once the scope has ended.
    EXPECT_EQ(platform::ReplaceFileAtomically(path, "new"), kNoError);
    EXPECT_EQ(folder.Read("DB.ini"), "new");
}

} // namespace
