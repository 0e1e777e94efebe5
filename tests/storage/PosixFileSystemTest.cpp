#include "ChildProcess.h"
#include "CommonUtils.h"
#include "Cp1250.h"
#include "FileLimits.h"
#include "FileReading.h"
#include "FileSystem.h"
#include "FileTestSupport.h"
#include "FileTransaction.h"
#include "HeldSignals.h"
#include "LockFileFormat.h"
#include "SaveLock.h"
#include "SystemFailure.h"
#include "TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/fs.h>
#include <map>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using base::Failure;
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
int AsNobody(const std::function<base::Result<>()>& action)
{
    return InChild([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return 255;
        const base::Result<> done = action();
        return done ? 0 : done.error().Number();
    });
}

// What a file is, beyond its content: who owns it, who may read and change it, and what the file
// system knows of it.
struct WhatItIs
{
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::map<std::string, std::string> attributes; // the access control list among them
    int flags;
    friend bool operator==(const WhatItIs&, const WhatItIs&) = default;
};

void PrintTo(const WhatItIs& it, std::ostream* out)
{
    *out << it.owner << ":" << it.group << " mode " << std::oct << it.mode << std::dec << " flags "
         << std::hex << it.flags << std::dec;
    for (const auto& [name, value] : it.attributes)
        *out << " " << name << "(" << value.size() << " bytes)";
}

WhatItIs WhatIs(const fs::path& path)
{
    const struct stat info = StatOf(path);
    WhatItIs it{info.st_uid, info.st_gid, info.st_mode & 07777, {}, 0};
    char names[4096];
    const ssize_t length = ::llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        char value[4096];
        const ssize_t size = ::lgetxattr(path.c_str(), names + at, value, sizeof value);
        it.attributes[names + at] =
            std::string(value, static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ::ioctl(descriptor, FS_IOC_GETFLAGS, &it.flags);
    ::close(descriptor);
    return it;
}

// A POSIX access control list as the file system stores it: a version, then entries of a tag,
// permissions and an id.
std::string AccessControlList(
    std::initializer_list<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>> entries)
{
    std::string bytes;
    const auto append = [&bytes](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    append(2, 4);
    for (const auto& [tag, permissions, id] : entries) {
        append(tag, 2);
        append(permissions, 2);
        append(id, 4);
    }
    return bytes;
}

constexpr std::uint32_t kNoId = 0xFFFFFFFF;
constexpr gid_t kAdm = 4;
// user::rw- user:nobody:rw- group::r-- group:adm:r-- mask::rw- other::---
const std::string kAcl = AccessControlList({{0x01, 6, kNoId},
                                            {0x02, 6, kNobody},
                                            {0x04, 4, kNoId},
                                            {0x08, 4, kAdm},
                                            {0x10, 6, kNoId},
                                            {0x20, 0, kNoId}});

// A save as root replaces the file by a new one that is what the old one was, in every way the
// system lets a file be: no one may read or change it who could not before, and no one who could
// loses it.
TEST(PosixReplacement, KeepsWhatTheFileIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    struct Row
    {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& folder)> prepare;
    };
    const auto set = [](const fs::path& path, const char* name, const std::string& value) {
        ASSERT_EQ(::setxattr(path.c_str(), name, value.data(), value.size(), 0), 0) << name;
    };
    const auto flags = [](const fs::path& path, int wanted) {
        const int descriptor = ::open(path.c_str(), O_RDONLY);
        ASSERT_EQ(::ioctl(descriptor, FS_IOC_SETFLAGS, &wanted), 0);
        ::close(descriptor);
    };
    const Row rows[] = {
        {"owner, group and mode",
         [](const fs::path& file, const fs::path&) {
             ASSERT_EQ(::chown(file.c_str(), 1234, 5678), 0);
             ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
         }},
        {"access control list",
         [&](const fs::path& file, const fs::path&) {
             set(file, "system.posix_acl_access", kAcl);
         }},
        {"extended attribute",
         [&](const fs::path& file, const fs::path&) { set(file, "user.checked", "2026-12-16"); }},
        {"inode flags (no dump, no access time)",
         [&](const fs::path& file, const fs::path&) { flags(file, FS_NODUMP_FL | FS_NOATIME_FL); }},
        {"a folder whose default list the file does not have",
         [&](const fs::path&, const fs::path& folder) {
             set(folder, "system.posix_acl_default", kAcl);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        folder.Write("DB.dat", "old");
        const fs::path target = folder.Path() / "DB.dat";
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        row.prepare(target, folder.Path());
        const WhatItIs before = WhatIs(target);
        const ino_t inode = StatOf(target).st_ino;

        ASSERT_TRUE(storage::WriteFile(platform::PathText(target), "new"));
        EXPECT_EQ(folder.Read("DB.dat"), "new");
        EXPECT_EQ(WhatIs(target), before);
        EXPECT_NE(StatOf(target).st_ino, inode) << "replaced, not written in place";
    }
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
        bool securityAttribute;
        bool renamed; // by rename (a new inode) rather than in place
    };
    const Row rows[] = {
        {"folder the user may not write", 0755, 0, false, false, false},
        {"file of root that others may write", 0777, 0, false, false, false},
        {"file with a second hard link", 0777, kNobody, true, false, false},
        {"the user's own file in the user's folder", 0777, kNobody, false, false, true},
        // Only root may set such an attribute, so the user's replacement could not carry it.
        {"the user's own file with an attribute of root's", 0777, kNobody, false, true, false},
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
        if (row.securityAttribute) {
            ASSERT_EQ(::setxattr(target.c_str(), "security.dbsetup-test", "1", 1, 0), 0);
        }
        const WhatItIs what = WhatIs(target);
        ASSERT_EQ(::chmod(folder.Path().c_str(), row.folderMode), 0);
        const Names before = FolderEntries(folder);
        const ino_t inode = StatOf(target).st_ino;

        EXPECT_EQ(AsNobody([&] { return storage::WriteFile(platform::PathText(target), "new"); }),
                  0);
        EXPECT_EQ(folder.Read("DB.ini"), "new");
        if (row.secondLink) {
            EXPECT_EQ(folder.Read("link.ini"), "new");
        }
        EXPECT_EQ(WhatIs(target), what);
        EXPECT_EQ(StatOf(target).st_ino != inode, row.renamed);
        EXPECT_EQ(FolderEntries(folder), before);
    }
}

TEST(PosixReplacement, NoNewFileInAFolderTheUserMayNotWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the folder is set up by root and written as nobody";
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    EXPECT_EQ(AsNobody([&] { return storage::WriteFile(folder.File("DB.ini"), "new"); }), EACCES);
    EXPECT_EQ(FolderEntries(folder), Names{});
}

TEST(PosixReplacement, NewFileTakesTheUmask)
{
    TempFolder folder;
    const mode_t previous = ::umask(027);
    const base::Result<> written = storage::WriteFile(folder.File("DB.dat"), "new");
    ::umask(previous);
    ASSERT_TRUE(written);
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

    ASSERT_TRUE(storage::WriteFile(folder.File("links/DB.dat"), "new"));
    ASSERT_TRUE(storage::WriteFile(folder.File("links/dangling.dat"), "made"));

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

    for (const std::string& path : {folder.File("pipe.dat"), std::string("/dev/zero"),
                                    std::string("/dev/urandom"), folder.File("zero.ini")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(storage::Probe(path), platform::PathKind::Other);
        const std::optional<Failure> refusal = FailureOf(storage::ReadFile(path));
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->Why(), Failure::Reason::NotARegularFile);
    }
    EXPECT_EQ(FailureOf(storage::WriteFile(folder.File("pipe.dat"), "new")),
              Failure::WithSystemNumber(Failure::Reason::NotARegularFile, EINVAL));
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
        const fs::path path = folder.Path() / "DB.ini";
        std::unique_ptr<platform::OpenFile> like;
        if (existing)
            like = *platform::SystemFiles().Open(path, platform::Access::ReadWrite,
                                                 platform::Links::Refuse);
        auto file = platform::SystemFiles().CreateReplacement(path, like.get());
        ASSERT_TRUE(file);
        ASSERT_TRUE((*file)->Write("new"));
        EXPECT_EQ(FolderEntries(folder), existing ? Names{"DB.ini"} : Names{});
        ASSERT_TRUE((*file)->Commit());
        EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
    }
}

TEST(PosixReplacement, FailedCommitRemovesTheTemporaryFile)
{
    TempFolder folder;
    folder.Write("DB.ini", "old");
    const fs::path path = folder.Path() / "DB.ini";
    auto like =
        platform::SystemFiles().Open(path, platform::Access::ReadWrite, platform::Links::Refuse);
    ASSERT_TRUE(like);
    auto file = platform::SystemFiles().CreateReplacement(path, like->get());
    ASSERT_TRUE(file);
    ASSERT_TRUE((*file)->Write("new"));
    // A folder now stands where the file was: the rename cannot go through.
    fs::remove(path);
    fs::create_directory(path);

    EXPECT_EQ(FailureOf((*file)->Commit()), SystemFailure(EISDIR));
    EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
    EXPECT_TRUE(fs::is_directory(path));
}

// Paths are code page 1250 inside dbsetup and UTF-8 on disk.
TEST(PosixFileSystem, ConvertsPathsToUtf8)
{
    TempFolder folder;
    const std::string path = folder.File("Databáze.dat"_cp1250);
    ASSERT_TRUE(storage::WriteFile(path, "x"));
    EXPECT_EQ(FolderEntries(folder), Names{"Datab\xC3\xA1ze.dat"});
    EXPECT_EQ(FailureOf(storage::ReadFile(path)), std::nullopt);
    EXPECT_EQ(*storage::ReadFile(path), "x");
    EXPECT_EQ(storage::Probe(path), platform::PathKind::File);
}

// A write that would pass the file size limit is refused with EFBIG before it starts, by either
// path; the process is not ended by SIGXFSZ and the file stays as it was.
TEST(PosixReplacement, FileSizeLimitRefusesTheWriteUnwritten)
{
    TempFolder folder;
    TempFolder state;
    ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
    folder.Write("DB.ini", std::string(3000, 'o'));
    fs::create_hard_link(folder.Path() / "DB.ini", folder.Path() / "link.ini");
    const std::string larger(8192, 'n');
    for (const char* name : {"DB.ini", "new.ini"}) {
        SCOPED_TRACE(name);
        const int number = InChild([&] {
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const base::Result<> written = storage::WriteFile(folder.File(name), larger);
            return written ? 0 : written.error().Number();
        });
        EXPECT_EQ(number, EFBIG);
    }
    EXPECT_EQ(folder.Read("DB.ini"), std::string(3000, 'o'));
    EXPECT_EQ(FolderEntries(folder), (Names{"DB.ini", "link.ini"}));
}

// On a full file system that cannot reserve space (ext2), a write in place that would grow the
// file is refused before its first byte.
TEST(PosixReplacement, FullDiskWithoutReservationRefusesTheWriteUnwritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    TempFolder scratch;
    const fs::path image = scratch.Path() / "small.img";
    const fs::path mounted = scratch.Path() / "mounted";
    fs::create_directory(mounted);
    const std::string make = "dd if=/dev/zero of=" + image.string() +
                             " bs=1k count=256 status=none && mkfs.ext2 -q " + image.string() +
                             " && mount -o loop " + image.string() + " " + mounted.string();
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "no loop device to mount an ext2 file system on";
    const std::string old(4096, 'o');
    {
        std::ofstream(mounted / "DB.ini", std::ios::binary) << old;
        fs::create_hard_link(mounted / "DB.ini", mounted / "link.ini");
        std::ofstream filler(mounted / "filler", std::ios::binary);
        for (int block = 0; block < 1024 && filler; ++block)
            filler << std::string(1024, 'f');
    }
    const base::Result<> written =
        storage::WriteFile(platform::PathText(mounted / "DB.ini"), std::string(40000, 'n'));
    std::ifstream in(mounted / "DB.ini", std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(in), {}};
    in.close();
    ::umount(mounted.c_str());
    EXPECT_EQ(FailureOf(written), SystemFailure(ENOSPC));
    EXPECT_EQ(after, old);
}

// Saves of files in one folder hold each other off, whichever of its files they write, so that
// two programs whose settings name the same database INI file never interleave; the other one is
// told who holds the lock.
TEST(PosixSaveLock, ASaverInAnotherProcessHoldsTheWholeFolder)
{
    using namespace std::chrono_literals;
    TempFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        auto lock = storage::TakeSaveLock(
            std::vector<std::string>{folder.File("DB.ini"), folder.File("DB.dat")}, 0ms);
        [[maybe_unused]] const auto told = ::write(ready[1], lock ? "y" : "n", 1);
        ::sleep(3);
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    const auto busy =
        storage::TakeSaveLock(std::vector<std::string>{folder.File("other.ini")}, 1500ms);
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().reason, storage::LockRefusal::Reason::Busy);
    ASSERT_TRUE(busy.error().holder);
    EXPECT_EQ(busy.error().holder->computer, CommonUtils::ComputerName());
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Its holder was killed: the lock it left is taken over, and the taker told whose it was.
    const auto taken =
        storage::TakeSaveLock(std::vector<std::string>{folder.File("other.ini")}, 0ms);
    ASSERT_TRUE(taken);
    ASSERT_EQ((*taken)->TakenOver().size(), 1u);
    EXPECT_EQ((*taken)->TakenOver()[0].computer, CommonUtils::ComputerName());
}

// What a killed save left of its new content goes once the next save holds the folder's lock,
// when no other save can be writing one: only files named as ours with no other link; and a save
// that does not get the lock removes nothing.
TEST(PosixSaveLock, RemovesPendingFilesOfKilledSavesOnlyUnderTheLock)
{
    using namespace std::chrono_literals;
    TempFolder folder;
    folder.Write("DB.ini", "old");
    folder.Write(".dbsetup-a1B2c3.tmp", "ours");
    folder.Write(".dbsetup-linked.tmp", "ours, with a second link");
    fs::create_hard_link(folder.Path() / ".dbsetup-linked.tmp", folder.Path() / "kept-link");
    folder.Write(".dbsetup-a1B2c3", "not a name of ours");
    folder.Write("other.tmp", "another program's");
    const Names all = FolderEntries(folder);
    {
        // Another save holds the folder: its pending file may be live.
        folder.Write(storage::kLockFileName,
                     LockFileFormat::Encode({"jana", "JINY-PC", 1, 1, 1766000000, 0}));
        EXPECT_FALSE(storage::TakeSaveLock(std::vector<std::string>{folder.File("DB.ini")}, 0ms));
        fs::remove(folder.Path() / storage::kLockFileName);
        EXPECT_EQ(FolderEntries(folder), all);
    }
    ASSERT_TRUE(storage::TakeSaveLock(std::vector<std::string>{folder.File("DB.ini")}, 0ms));
    EXPECT_EQ(FolderEntries(folder), (Names{".dbsetup-a1B2c3", ".dbsetup-linked.tmp", "DB.ini",
                                            "kept-link", "other.tmp"}));
}

// A lock that cannot be taken at all, here a folder in the lock file's place, refuses the save
// and names the folder, for the user to look at.
TEST(PosixSaveLock, ALockThatCannotBeTakenNamesItsFolder)
{
    using namespace std::chrono_literals;
    TempFolder folder;
    fs::create_directory(folder.Path() / storage::kLockFileName);
    const auto refused =
        storage::TakeSaveLock(std::vector<std::string>{folder.File("DB.ini")}, 0ms);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().reason, storage::LockRefusal::Reason::Unlockable);
    EXPECT_EQ(refused.error().folder, fs::canonical(folder.Path()));
    EXPECT_NE(refused.error().failure.Number(), 0);
}

// A lock file from another computer cannot be asked whether its process runs: its holder lives
// as long as its beat goes on, and is taken for dead once the beat has stood still a while.
TEST(PosixSaveLock, ALockFromAnotherComputerIsTakenOverOnlyOnceItsBeatStandsStill)
{
    using namespace std::chrono_literals;
    TempFolder folder;
    LockFileFormat::Holder other{"jana", "UCTARNA-PC", 4242, 1, 1766000000, 7};
    folder.Write(storage::kLockFileName, LockFileFormat::Encode(other));
    const pid_t beating = ::fork();
    if (beating == 0) {
        for (int beat = 0; beat < 30; ++beat) {
            ++other.beat;
            folder.Write(storage::kLockFileName, LockFileFormat::Encode(other));
            ::usleep(500000);
        }
        ::_exit(0);
    }
    const auto busy =
        storage::TakeSaveLock(std::vector<std::string>{folder.File("DB.ini")}, 7000ms);
    ::kill(beating, SIGKILL);
    ::waitpid(beating, nullptr, 0);
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().holder, (storage::LockHolder{"jana", "UCTARNA-PC", 1766000000}));

    const auto taken =
        storage::TakeSaveLock(std::vector<std::string>{folder.File("DB.ini")}, 10000ms);
    ASSERT_TRUE(taken);
    EXPECT_EQ((*taken)->TakenOver(),
              (std::vector<storage::LockHolder>{{"jana", "UCTARNA-PC", 1766000000}}));
}

// Where this user may change the settings files but not add a file to their folder, a lock file
// cannot be made: each file is locked itself, with a byte-range lock past its content, which the
// user's other saves see as well.
TEST(PosixSaveLock, WithoutRightsInTheFolderTheFilesThemselvesAreLocked)
{
    using namespace std::chrono_literals;
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the files to another user";
    TempFolder folder;
    folder.Write("DB.ini", "[Databáze]\r\n");
    ASSERT_EQ(::chmod((folder.Path() / "DB.ini").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const std::string file = folder.File("DB.ini");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(1);
        auto lock = storage::TakeSaveLock(std::vector<std::string>{file}, 0ms);
        [[maybe_unused]] const auto told = ::write(ready[1], lock ? "y" : "n", 1);
        ::sleep(3);
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    const int second = InChild([&] {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return 1;
        const auto busy = storage::TakeSaveLock(std::vector<std::string>{file}, 200ms);
        return !busy && busy.error().reason == storage::LockRefusal::Reason::Busy ? 0 : 2;
    });
    EXPECT_EQ(second, 0);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
}

// While a save runs, a request to end waits and a write past the file size limit only fails; the
// request ends the process once the save is done.
TEST(HeldSignals, ARequestToEndWaitsForTheSave)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        const int ended = InChild([&] {
            // A shell starts background jobs with SIGINT ignored; the test is about its default.
            ::signal(signal, SIG_DFL);
            {
                const platform::HeldSignals held;
                ::raise(signal);
                ::raise(SIGXFSZ);
                folder.Write("survived", "yes");
            }
            return 0;
        });
        EXPECT_EQ(ended, 128 + signal);
        EXPECT_TRUE(folder.Exists("survived"));
    }
}

} // namespace
