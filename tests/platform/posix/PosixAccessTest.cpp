#include "Elevation.h"
#include "FileTestSupport.h"
#include "Platform.h"
#include "SystemFailure.h"
#include "TempFolder.h"
#include "VirtualStore.h"
#include "WriteAccess.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {
void PrintTo(const Writer& writer, std::ostream* out)
{
    *out << static_cast<int>(writer.kind) << ':' << writer.name;
}
} // namespace platform

namespace {

namespace fs = std::filesystem;
using platform::WriteAccess;
using platform::Writer;
using Answer = WriteAccess::Answer;
using Kind = Writer::Kind;
using Writers = std::vector<Writer>;

// A file or folder's name in the test's folder, and what WriteAccessTo answers for it.
struct AccessRow
{
    const char* name;
    Answer answer;
    bool fileExists;
};

constexpr uid_t kNobody = 65534;
// Ids with no name on any ordinary system, shown by their numbers.
constexpr unsigned kNoName = 43210;

void Mode(const fs::path& path, mode_t mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

void Owner(const fs::path& path, uid_t user, gid_t group)
{
    ASSERT_EQ(::chown(path.c_str(), user, group), 0) << path;
}

// The answer and whether the file exists, as a child process can report them in its exit status;
// 255 for a failure.
int Encoded(const base::Result<WriteAccess>& access)
{
    return access ? static_cast<int>(access->answer) * 2 + (access->fileExists ? 1 : 0) : 255;
}

int Encoded(Answer answer, bool fileExists)
{
    return static_cast<int>(answer) * 2 + (fileExists ? 1 : 0);
}

// Asks in a child process that runs as the unprivileged user nobody, as an ordinary user
// starting dbsetup.
int AsNobody(const std::string& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(254);
        ::_exit(Encoded(platform::WriteAccessTo(path)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 256;
}

TEST(PosixWriteAccess, TheCurrentUser)
{
    TempFolder folder;
    folder.Write("DB.ini", "x");
    folder.Write("DB.dat", "x");
    folder.MakeReadOnly("DB.dat");
    fs::create_directory(folder.Path() / "sub");
    // The file without write permission is read-only to root as well.
    const AccessRow rows[] = {
        {"DB.ini", Answer::Allowed, true},
        {"DB.dat", Answer::ReadOnly, true},
        {"missing.ini", Answer::Allowed, false},
        {"missing/DB.ini", Answer::FolderMissing, false},
        {"DB.ini/DB.ini", Answer::FolderMissing, false},
    };
    for (const AccessRow& row : rows) {
        SCOPED_TRACE(row.name);
        const auto access = platform::WriteAccessTo(folder.File(row.name));
        ASSERT_TRUE(access);
        EXPECT_EQ(access->answer, row.answer);
        EXPECT_EQ(access->fileExists, row.fileExists);
        EXPECT_EQ(access->folder, platform::PathText((folder.Path() / row.name).parent_path()));
    }

    const auto aFolder = platform::WriteAccessTo(folder.File("sub"));
    ASSERT_FALSE(aFolder);
    EXPECT_EQ(aFolder.error().Why(), base::Failure::Reason::NotARegularFile);
}

// A save writes where a link leads, so the question is asked there.
TEST(PosixWriteAccess, FollowsLinksAsASaveDoes)
{
    TempFolder folder;
    fs::create_directory(folder.Path() / "real");
    folder.Write("real/DB.dat", "x");
    folder.MakeReadOnly("real/DB.dat");
    fs::create_symlink("real/DB.dat", folder.Path() / "DB.dat");
    fs::create_symlink("gone/DB.ini", folder.Path() / "DB.ini");

    const auto file = platform::WriteAccessTo(folder.File("DB.dat"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->answer, Answer::ReadOnly);
    EXPECT_EQ(file->folder, folder.File("real"));
    const auto nowhere = platform::WriteAccessTo(folder.File("DB.ini"));
    ASSERT_TRUE(nowhere);
    EXPECT_EQ(nowhere->answer, Answer::FolderMissing);
    EXPECT_EQ(nowhere->folder, folder.File("gone"));
}

TEST(PosixWriteAccess, AFileNameWithoutAFolderLiesInTheCurrentFolder)
{
    TempFolder folder;
    const fs::path ours = fs::current_path();
    fs::current_path(folder.Path());
    const auto access = platform::WriteAccessTo("DB.ini");
    fs::current_path(ours);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->answer, Answer::Allowed);
    EXPECT_EQ(access->folder, platform::PathText(folder.Path()));
}

// An installation as the README describes it: root's folder, and files root has given to users.
TEST(PosixWriteAccess, AnOrdinaryUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the files are set up by root and asked about as nobody";
    TempFolder base;
    Mode(base.Path(), 0755);
    fs::create_directory(base.Path() / "root");
    fs::create_directory(base.Path() / "open");
    fs::create_directory(base.Path() / "closed");
    Mode(base.Path() / "root", 0755);
    Mode(base.Path() / "open", 0777);
    Mode(base.Path() / "closed", 0700);
    base.Write("root/DB.ini", "x");
    base.Write("root/given.ini", "x");
    base.Write("root/readonly.ini", "x");
    base.Write("closed/DB.ini", "x");
    Mode(base.Path() / "root/DB.ini", 0644);
    Mode(base.Path() / "root/given.ini", 0666);
    Mode(base.Path() / "root/readonly.ini", 0444);
    Owner(base.Path() / "root/readonly.ini", kNobody, kNobody);

    const AccessRow rows[] = {
        {"root/DB.ini", Answer::Denied, true},
        {"root/given.ini", Answer::Allowed, true},
        // Even the owner may not write a file without write permission until they give it back.
        {"root/readonly.ini", Answer::ReadOnly, true},
        {"root/missing.ini", Answer::Denied, false},
        {"open/missing.ini", Answer::Allowed, false},
        // A folder this user may not pass hides whether the file exists.
        {"closed/DB.ini", Answer::Denied, false},
    };
    for (const AccessRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AsNobody(base.File(row.name)), Encoded(row.answer, row.fileExists));
    }
}

// The system.posix_acl_access attribute as the kernel takes it: version 2, then tag,
// permissions and id of each entry, little-endian, sorted by tag and id.
struct AclEntry
{
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};
constexpr std::uint16_t kOwner = 0x01, kUser = 0x02, kOwningGroup = 0x04, kGroup = 0x08,
                        kMask = 0x10, kOthers = 0x20;
constexpr std::uint16_t kRead = 4, kReadWrite = 6;
constexpr std::uint32_t kUndefined = 0xFFFFFFFF;

std::string AclBytes(const std::vector<AclEntry>& entries)
{
    std::string bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    put(2, 4);
    for (const AclEntry& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return bytes;
}

// False where the file system keeps no ACLs.
bool SetAcl(const fs::path& path, const std::vector<AclEntry>& entries)
{
    const std::string bytes = AclBytes(entries);
    if (::setxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0)
        return true;
    EXPECT_EQ(errno, ENOTSUP) << path;
    return false;
}

// Whom the user is told to ask: the owner, the owning group, the users and groups an ACL names.
TEST(PosixWriteAccess, WhoMayChangeTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to other owners needs root";
    struct Row
    {
        const char* name;
        mode_t mode;
        uid_t owner;
        gid_t group;
        std::vector<AclEntry> acl;
        Writers writers;
    };
    const Row rows[] = {
        {"the owner only", 0644, 0, 0, {}, {{Kind::User, "root"}}},
        {"the owner, even without write permission",
         0444,
         kNoName,
         kNoName,
         {},
         {{Kind::User, "43210"}}},
        {"and the group that may write",
         0664,
         0,
         0,
         {},
         {{Kind::User, "root"}, {Kind::Group, "root"}}},
        {"and everyone", 0646, 0, kNoName, {}, {{Kind::User, "root"}, {Kind::Everyone, ""}}},
        {"and those an ACL names",
         0644,
         kNoName,
         0,
         {{kOwner, kReadWrite, kUndefined},
          {kUser, kReadWrite, 0},
          {kUser, kRead, 1},
          {kOwningGroup, kRead, kUndefined},
          {kGroup, kReadWrite, kNoName},
          {kMask, kReadWrite, kUndefined},
          {kOthers, kRead, kUndefined}},
         {{Kind::User, "43210"}, {Kind::User, "root"}, {Kind::Group, "43210"}}},
        // With an ACL the group's bits of the mode are the mask, and the owning group's own
        // permissions are in its entry.
        {"an owning group the ACL lets write",
         0644,
         0,
         kNoName,
         {{kOwner, kReadWrite, kUndefined},
          {kOwningGroup, kReadWrite, kUndefined},
          {kGroup, kRead, 0},
          {kMask, kReadWrite, kUndefined},
          {kOthers, kRead, kUndefined}},
         {{Kind::User, "root"}, {Kind::Group, "43210"}}},
        {"the mask withholds writing from all but the owner and others",
         0644,
         0,
         0,
         {{kOwner, kReadWrite, kUndefined},
          {kUser, kReadWrite, kNoName},
          {kOwningGroup, kReadWrite, kUndefined},
          {kMask, kRead, kUndefined},
          {kOthers, kReadWrite, kUndefined}},
         {{Kind::User, "root"}, {Kind::Everyone, ""}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        folder.Write("DB.ini", "x");
        const fs::path file = folder.Path() / "DB.ini";
        Owner(file, row.owner, row.group);
        Mode(file, row.mode);
        if (!row.acl.empty() && !SetAcl(file, row.acl))
            GTEST_SKIP() << "the file system of the temporary folder keeps no ACLs";
        const auto access = platform::WriteAccessTo(folder.File("DB.ini"));
        ASSERT_TRUE(access);
        EXPECT_EQ(access->writers, row.writers);
    }
}

// For a file yet to be created, whoever may create files in its folder.
TEST(PosixWriteAccess, WhoMayCreateAMissingFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another owner needs root";
    TempFolder folder;
    Owner(folder.Path(), kNoName, 0);
    Mode(folder.Path(), 0775);
    const auto access = platform::WriteAccessTo(folder.File("DB.ini"));
    ASSERT_TRUE(access);
    EXPECT_FALSE(access->fileExists);
    EXPECT_EQ(access->writers, (Writers{{Kind::User, "43210"}, {Kind::Group, "root"}}));
}

// There is no prompt that could give a running program more rights.
TEST(PosixElevation, IsNeverOffered)
{
    const auto elevation = platform::ProcessElevation();
    ASSERT_TRUE(elevation);
    EXPECT_EQ(elevation->elevated, ::geteuid() == 0);
    EXPECT_FALSE(elevation->offerable);
    const base::Result<> restart = platform::RestartElevated(0);
    ASSERT_FALSE(restart);
    EXPECT_EQ(restart.error(), SystemFailure(ENOTSUP));
}

TEST(PosixVirtualStore, HasNoCopies)
{
    TempFolder folder;
    folder.Write("DB.ini", "x");
    const auto copy = platform::VirtualStoreCopy(folder.File("DB.ini"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, std::nullopt);
}

TEST(PosixStartDetached, StartsDirectlyOrSaysWhyNot)
{
    const auto started = platform::StartDetached("true", std::nullopt);
    ASSERT_TRUE(started);
    EXPECT_EQ(*started, platform::DetachedStart::Direct);

    TempFolder folder;
    const auto missing = platform::StartDetached('"' + folder.File("missing") + '"', std::nullopt);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), SystemFailure(ENOENT));
    const auto noFolder = platform::StartDetached("true", folder.File("missing"));
    ASSERT_FALSE(noFolder);
    EXPECT_EQ(noFolder.error(), SystemFailure(ENOENT));
}

} // namespace
