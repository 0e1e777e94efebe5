#include "FileSystem.h"
#include "Cp1250.h"
#include "FileTestSupport.h"
#include "TempFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::Failure;
using Names = std::vector<std::string>;

constexpr uid_t kNobody = 65534;

struct stat StatOf(const fs::path& path)
{
    struct stat info = {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Runs action in a child process as the unprivileged user nobody, as an ordinary user meets
// dbsetup's files. Gives the number of the failure action returned, 0 for none.
int AsNobody(const std::function<std::optional<Failure>()>& action)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(255);
        const std::optional<Failure> failure = action();
        ::_exit(failure ? failure->Number() : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 256;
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

    ASSERT_EQ(platform::WriteWholeFile(target.string(), "new"), std::nullopt);
    const struct stat info = StatOf(target);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
}

// A replacement by rename would change what the file is: its folder, its other names, its owner.
// Where it would, the file is written in place instead, as an ordinary user with the right to
// change the file (but not the folder) expects.
TEST(PosixReplacement, KeepsWhatTheFileIsForAnOrdinaryUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the cases are set up by root and run as nobody";
    struct Row
    {
        const char* name;
        mode_t folderMode;
        uid_t fileOwner;
        bool secondLink;
        bool renamed; // by rename (a new inode) rather than in place
    };
    const Row rows[] = {
        {"folder the user may not write", 0755, 0, false, false},
        {"file of root that others may write", 0777, 0, false, false},
        {"file with a second hard link", 0777, kNobody, true, false},
        {"the user's own file in the user's folder", 0777, kNobody, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const fs::path target = folder.Path() / "DB.ini";
        folder.Write("DB.ini", "old content");
        ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
        ASSERT_EQ(::chown(target.c_str(), row.fileOwner, row.fileOwner), 0);
        if (row.secondLink)
            fs::create_hard_link(target, folder.Path() / "link.ini");
        ASSERT_EQ(::chmod(folder.Path().c_str(), row.folderMode), 0);
        const Names before = FolderEntries(folder);
        const ino_t inode = StatOf(target).st_ino;

        EXPECT_EQ(AsNobody([&] { return platform::WriteWholeFile(target.string(), "new"); }), 0);
        EXPECT_EQ(folder.Read("DB.ini"), "new");
        if (row.secondLink) {
            EXPECT_EQ(folder.Read("link.ini"), "new");
        }
        const struct stat after = StatOf(target);
        EXPECT_EQ(after.st_uid, row.fileOwner);
        EXPECT_EQ(after.st_mode & 07777, 0666u);
        EXPECT_EQ(after.st_ino != inode, row.renamed);
        EXPECT_EQ(FolderEntries(folder), before);
    }
}

TEST(PosixReplacement, NoNewFileInAFolderTheUserMayNotWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the folder is set up by root and written as nobody";
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    EXPECT_EQ(AsNobody([&] { return platform::WriteWholeFile(folder.File("DB.ini"), "new"); }),
              EACCES);
    EXPECT_EQ(FolderEntries(folder), Names{});
}

TEST(PosixReplacement, NewFileTakesTheUmask)
{
    TempFolder folder;
    const mode_t previous = ::umask(027);
    const auto failure = platform::WriteWholeFile(folder.File("DB.dat"), "new");
    ::umask(previous);
    ASSERT_EQ(failure, std::nullopt);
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

    ASSERT_EQ(platform::WriteWholeFile(folder.File("links/DB.dat"), "new"), std::nullopt);
    ASSERT_EQ(platform::WriteWholeFile(folder.File("links/dangling.dat"), "made"), std::nullopt);

    EXPECT_TRUE(fs::is_symlink(folder.Path() / "links" / "DB.dat"));
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "links" / "dangling.dat"));
    EXPECT_EQ(folder.Read("data/real.dat"), "new");
    EXPECT_EQ(folder.Read("data/later.dat"), "made");
    EXPECT_EQ(FolderEntries(folder), (Names{"data", "links"}));
}

// Nothing but a regular file is read: a FIFO that another program holds open without writing
// would make a read wait for ever, and a device can give bytes without end. Each is refused
// before a single byte is read, through a symbolic link too, and is never replaced.
TEST(PosixFileSystem, RefusesWhatIsNotARegularFile)
{
    TempFolder folder;
    const fs::path pipe = folder.Path() / "pipe.dat";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const int writer = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    fs::create_symlink("/dev/zero", folder.Path() / "zero.ini");

    for (const std::string& path : {pipe.string(), std::string("/dev/zero"),
                                    std::string("/dev/urandom"), folder.File("zero.ini")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(platform::SystemFiles().Probe(path), platform::PathKind::Other);
        const std::optional<Failure> refusal = platform::ReadingRefusal(path);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->Why(), Failure::Reason::NotARegularFile);
        std::string content = "stale";
        EXPECT_EQ(platform::ReadWholeFile(path, content), refusal);
        EXPECT_EQ(content, "");
    }
    EXPECT_EQ(platform::WriteWholeFile(pipe.string(), "new"), SystemFailure(EINVAL));
    EXPECT_TRUE(S_ISFIFO(StatOf(pipe).st_mode));
    ::close(writer);
    EXPECT_EQ(FolderEntries(folder), (Names{"pipe.dat", "zero.ini"}));
}

// Until the commit, nothing of the new content has a name: a save killed before it leaves
// nothing behind.
TEST(PosixReplacement, TheNewContentHasNoNameUntilItIsInPlace)
{
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing file" : "new file");
        TempFolder folder;
        if (existing)
            folder.Write("DB.ini", "old");
        std::unique_ptr<platform::ReplacementFile> file;
        ASSERT_EQ(platform::SystemFiles().OpenReplacement(folder.File("DB.ini"), file),
                  std::nullopt);
        ASSERT_EQ(file->Write(std::as_bytes(std::span("new", 3))), std::nullopt);
        EXPECT_EQ(FolderEntries(folder), existing ? Names{"DB.ini"} : Names{});
        ASSERT_EQ(file->Commit(), std::nullopt);
        EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
    }
}

TEST(PosixReplacement, FailedCommitRemovesTheTemporaryFile)
{
    TempFolder folder;
    folder.Write("DB.ini", "old");
    std::unique_ptr<platform::ReplacementFile> file;
    ASSERT_EQ(platform::SystemFiles().OpenReplacement(folder.File("DB.ini"), file), std::nullopt);
    ASSERT_EQ(file->Write(std::as_bytes(std::span("new", 3))), std::nullopt);
    // A folder now stands where the file was: the rename cannot go through.
    fs::remove(folder.Path() / "DB.ini");
    fs::create_directory(folder.Path() / "DB.ini");

    EXPECT_EQ(file->Commit(), SystemFailure(EISDIR));
    EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
    EXPECT_TRUE(fs::is_directory(folder.Path() / "DB.ini"));
}

// What a save killed between naming its new content and renaming it left behind goes with the
// next write of that file: only files named as ours are, owned by us and with no other link.
TEST(PosixReplacement, RemovesTheTemporaryFilesOfKilledSavesAndNothingElse)
{
    TempFolder folder;
    folder.Write("DB.ini", "old");
    folder.Write(".DB.ini.dbsetup-a1B2c3", "ours");
    folder.Write(".DB.ini.dbsetup-linked", "ours, with a second link");
    fs::create_hard_link(folder.Path() / ".DB.ini.dbsetup-linked", folder.Path() / "kept-link");
    folder.Write(".DB.ini.dbsetup-other1", "another user's");
    folder.Write(".DB.ini.dbsetup-1234567", "not a name of ours");
    folder.Write(".DB.ini.sed123", "another program's");
    folder.Write(".DB.dat.dbsetup-a1B2c3", "of the other file");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((folder.Path() / ".DB.ini.dbsetup-other1").c_str(), 1234, 1234), 0);
    }

    ASSERT_EQ(platform::WriteWholeFile(folder.File("DB.ini"), "new"), std::nullopt);
    Names expected = {".DB.dat.dbsetup-a1B2c3",
                      ".DB.ini.dbsetup-1234567",
                      ".DB.ini.dbsetup-linked",
                      ".DB.ini.sed123",
                      "DB.ini",
                      "kept-link"};
    if (root)
        expected.insert(expected.begin() + 3, ".DB.ini.dbsetup-other1");
    EXPECT_EQ(FolderEntries(folder), expected);
}

// Paths are code page 1250 inside dbsetup and UTF-8 on disk.
TEST(PosixFileSystem, ConvertsPathsToUtf8)
{
    TempFolder folder;
    const std::string path = folder.File("Databáze.dat"_cp1250);
    ASSERT_EQ(platform::WriteWholeFile(path, "x"), std::nullopt);
    EXPECT_EQ(FolderEntries(folder), Names{"Datab\xC3\xA1ze.dat"});

    std::string content;
    EXPECT_EQ(platform::ReadWholeFile(path, content), std::nullopt);
    EXPECT_EQ(content, "x");
    EXPECT_EQ(platform::SystemFiles().Probe(path), platform::PathKind::File);
}

} // namespace
