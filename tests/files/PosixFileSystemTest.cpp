#include "files/FileTestSupport.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::kNoError;
using Names = std::vector<std::string>;

struct stat StatOf(const fs::path& path)
{
    struct stat info = {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(PosixReplacement, KeepsModeAndOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    TempFolder folder;
    folder.Write("DB.dat", "old");
    const fs::path target = folder.Path() / "DB.dat";
    ASSERT_EQ(::chown(target.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    ASSERT_EQ(platform::ReplaceFileAtomically(target.string(), "new"), kNoError);
    const struct stat info = StatOf(target);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
}

TEST(PosixReplacement, NewFileTakesTheUmask)
{
    TempFolder folder;
    const mode_t previous = ::umask(027);
    const auto error = platform::ReplaceFileAtomically(folder.File("DB.dat"), "new");
    ::umask(previous);
    ASSERT_EQ(error, kNoError);
    EXPECT_EQ(StatOf(folder.Path() / "DB.dat").st_mode & 07777, 0640u);
}

// The link stays a link; the file it points to, relative to the link's own folder, gets the
// content, or is created when it does not exist yet.
TEST(PosixReplacement, WritesThroughSymbolicLinks)
{
    TempFolder folder;
    fs::create_directory(folder.Path() / "data");
    fs::create_directory(folder.Path() / "links");
    folder.Write("data/real.dat", "old");
    fs::create_symlink("../data/real.dat", folder.Path() / "links" / "DB.dat");
    fs::create_symlink("../data/later.dat", folder.Path() / "links" / "dangling.dat");

    ASSERT_EQ(platform::ReplaceFileAtomically(folder.File("links/DB.dat"), "new"), kNoError);
    ASSERT_EQ(platform::ReplaceFileAtomically(folder.File("links/dangling.dat"), "made"), kNoError);

    EXPECT_TRUE(fs::is_symlink(folder.Path() / "links" / "DB.dat"));
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "links" / "dangling.dat"));
    EXPECT_EQ(folder.Read("data/real.dat"), "new");
    EXPECT_EQ(folder.Read("data/later.dat"), "made");
    EXPECT_EQ(FolderEntries(folder), (Names{"data", "links"}));
}

TEST(PosixReplacement, RefusesWhatIsNotARegularFile)
{
    TempFolder folder;
    const fs::path pipe = folder.Path() / "DB.dat";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    EXPECT_EQ(platform::SystemFiles().Probe(pipe.string()), platform::PathKind::Other);

    EXPECT_EQ(platform::ReplaceFileAtomically(pipe.string(), "new"), EINVAL);
    EXPECT_TRUE(S_ISFIFO(StatOf(pipe).st_mode));
    EXPECT_EQ(FolderEntries(folder), Names{"DB.dat"});

    // Reading a pipe nobody writes to ends at once instead of waiting for a writer.
    std::string content;
    EXPECT_EQ(platform::ReadWholeFile(pipe.string(), content), kNoError);
    EXPECT_EQ(content, "");
}

TEST(PosixReplacement, FailedCommitRemovesTheTemporaryFile)
{
    TempFolder folder;
    folder.Write("DB.ini", "old");
    std::unique_ptr<platform::ReplacementFile> file;
    ASSERT_EQ(platform::SystemFiles().OpenReplacement(folder.File("DB.ini"), file), kNoError);
    ASSERT_EQ(file->Write(std::as_bytes(std::span("new", 3))), kNoError);
    // A folder now stands where the file was: the rename cannot go through.
    fs::remove(folder.Path() / "DB.ini");
    fs::create_directory(folder.Path() / "DB.ini");

    EXPECT_EQ(file->Commit(), EISDIR);
    EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
    EXPECT_TRUE(fs::is_directory(folder.Path() / "DB.ini"));
}

// Paths are code page 1250 inside dbsetup and UTF-8 on disk.
TEST(PosixFileSystem, ConvertsPathsToUtf8)
{
    TempFolder folder;
    const std::string path = folder.File("Datab\xE1ze.dat");
    ASSERT_EQ(platform::ReplaceFileAtomically(path, "x"), kNoError);
    EXPECT_EQ(FolderEntries(folder), Names{"Datab\xC3\xA1ze.dat"});

    std::string content;
    EXPECT_EQ(platform::ReadWholeFile(path, content), kNoError);
    EXPECT_EQ(content, "x");
    EXPECT_EQ(platform::SystemFiles().Probe(path), platform::PathKind::File);
}

} // namespace
