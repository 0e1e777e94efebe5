// What a start does with the journal of a save that was cut off: it puts back only what that
// save's own writes can have left, writes only the file it looked at, keeps a journal until its
// question is settled, and no other user can get in its way. And the save itself: its files are
// written as one transaction, all new or all as before.

#include "Recovery.h"

#include "ChildProcess.h"
#include "Cp1250.h"
#include "FaultyFileSystem.h"
#include "FileReading.h"
#include "FileTestSupport.h"
#include "FileTransaction.h"
#include "JournalFolders.h"
#include "JournalStore.h"
#include "ProgramFolder.h"
#include "SaveJournal.h"
#include "SettingsFiles.h"
#include "SystemFailure.h"
#include "TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using base::Failure;
using Names = std::vector<std::string>;

const std::string kOld = "[Databáze]\r\nHost=old-host\r\nUser=old-user\r\n"_cp1250;
const std::string kNew = "[Databáze]\r\nHost=new-host.example.cz\r\nUser=new-user\r\n"_cp1250;

class RecoveryTest : public ::testing::Test
{
protected:
    // A journal as a save that was killed left it: written by a process that ended without
    // ending it.
    static void LeaveJournal(const JournalFormat::Journal& journal)
    {
        ASSERT_EQ(InChild([&] { return storage::SaveJournal::Begin(journal) ? 0 : 1; }), 0);
    }

    fs::path StateFolder(const char* name) const { return journals.State(name); }

    static Names Entries(const fs::path& folder)
    {
        Names names;
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(folder, missing))
            names.push_back(entry.path().filename().string());
        return names;
    }

    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    JournalFolders journals;
    TempFolder folder;
};

// The file is put back only when it holds what the journal's own write can leave: the new
// content, or its first bytes over the old one. Anything else is someone's later work (the admin
// mended the torn file by hand, another user saved since): it stays, and its old content is kept
// where the user can find it.
TEST_F(RecoveryTest, PutsBackOnlyWhatItsOwnWriteCanLeave)
{
    struct Row
    {
        const char* name;
        std::string content;
        bool putBack;
    };
    const Row rows[] = {
        {"cut short", kNew.substr(0, 20) + kOld.substr(20), true},
        {"whole new content", kNew, true},
        {"grown as far as the write came", kNew.substr(0, kOld.size() + 3), true},
        {"old content", kOld, false},
        {"mended by hand", "[Databáze]\r\nHost=mended\r\nUser=old-user\r\n"_cp1250, false},
        {"saved by another user since", "[Databáze]\r\nHost=other\r\n"_cp1250, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(StateFolder("kept"));
        folder.Write("DB.ini", row.content);
        LeaveJournal({{JournalEntry(folder.File("DB.ini"), kOld, kNew)}});

        const storage::RecoveryReport report = storage::SettleInterruptedSaves();
        const bool changed = row.content != kOld && !row.putBack;
        EXPECT_EQ(folder.Read("DB.ini"), row.putBack ? kOld : row.content);
        EXPECT_EQ(report.putBack.size(), row.putBack ? 1u : 0u);
        ASSERT_EQ(report.changedMeanwhile.size(), changed ? 1u : 0u);
        if (changed) {
            EXPECT_EQ(report.changedMeanwhile[0].path, folder.File("DB.ini"));
            EXPECT_EQ(ReadFile(platform::SystemPath(report.changedMeanwhile[0].copy)), kOld);
        }
        EXPECT_TRUE(report.unsettled.empty());
        EXPECT_EQ(Entries(StateFolder("journal")), Names{});
    }
}

// A file gone after a save was cut off, from the file system it was on: here a save replaces a
// file by a rename, which never leaves none, so someone removed it since. It stays away, and its
// old content is kept where the user can find it. (On Windows, where a replacement takes more
// than one step, it comes back.)
TEST_F(RecoveryTest, AFileRemovedSinceStaysRemoved)
{
    folder.Write("DB.ini", kOld);
    const JournalFormat::Entry entry = JournalEntry(folder.File("DB.ini"), kOld, kNew);
    fs::remove(folder.Path() / "DB.ini");
    LeaveJournal({{entry}});

    const storage::RecoveryReport report = storage::SettleInterruptedSaves();
    EXPECT_FALSE(folder.Exists("DB.ini"));
    EXPECT_TRUE(report.putBack.empty());
    ASSERT_EQ(report.changedMeanwhile.size(), 1u);
    EXPECT_EQ(ReadFile(platform::SystemPath(report.changedMeanwhile[0].copy)), kOld);
    EXPECT_EQ(Entries(StateFolder("journal")), Names{});
}

// A save's files go back together: the one written whole as well as the one cut short, and a
// file the save created goes again.
TEST_F(RecoveryTest, PutsBackTheWholeSave)
{
    folder.Write("dbsetup.ini", "[Ini]\r\nBin=1\r\n");
    folder.Write("DB.ini", kNew.substr(0, 25) + kOld.substr(25));
    folder.Write("DB.dat", "new password file");
    LeaveJournal({{JournalEntry(folder.File("dbsetup.ini"), "[Ini]\r\n", "[Ini]\r\nBin=1\r\n"),
                   JournalEntry(folder.File("DB.ini"), kOld, kNew),
                   JournalEntry(folder.File("DB.dat"), "", "new password file", false)}});

    const storage::RecoveryReport report = storage::SettleInterruptedSaves();
    EXPECT_EQ(report.putBack,
              (Names{folder.File("dbsetup.ini"), folder.File("DB.ini"), folder.File("DB.dat")}));
    EXPECT_EQ(folder.Read("dbsetup.ini"), "[Ini]\r\n");
    EXPECT_EQ(folder.Read("DB.ini"), kOld);
    EXPECT_FALSE(folder.Exists("DB.dat"));
    EXPECT_EQ(Entries(StateFolder("journal")), Names{});
}

// Whoever may rename files in the settings folder can put a link where DB.ini was, after the
// save was cut off: the journal's old content must never reach the file the link leads to.
TEST_F(RecoveryTest, NeverWritesThroughALinkSwappedIn)
{
    TempFolder victim;
    victim.Write("authorized_keys", kNew.substr(0, 20) + kOld.substr(20));
    folder.Write("DB.ini", kNew.substr(0, 20) + kOld.substr(20));
    LeaveJournal({{JournalEntry(folder.File("DB.ini"), kOld, kNew)}});
    fs::remove(folder.Path() / "DB.ini");
    fs::create_symlink(victim.Path() / "authorized_keys", folder.Path() / "DB.ini");

    const storage::RecoveryReport report = storage::SettleInterruptedSaves();
    EXPECT_EQ(victim.Read("authorized_keys"), kNew.substr(0, 20) + kOld.substr(20));
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "DB.ini"));
    EXPECT_TRUE(report.putBack.empty());
    ASSERT_EQ(report.changedMeanwhile.size(), 1u);
    EXPECT_EQ(ReadFile(platform::SystemPath(report.changedMeanwhile[0].copy)), kOld);
}

// The journal keeps the path as the system's own bytes: a folder with Czech letters is found
// again, and the file put back.
TEST_F(RecoveryTest, FindsFilesInFoldersWithCzechLetters)
{
    const std::string czech = folder.File("Účetnictví"_cp1250);
    fs::create_directory(platform::SystemPath(czech));
    const std::string path = czech + "/DB.ini";
    const std::string torn = kNew.substr(0, 20) + kOld.substr(20);
    std::ofstream(platform::SystemPath(path), std::ios::binary) << torn;
    LeaveJournal({{JournalEntry(path, kOld, kNew)}});

    const storage::RecoveryReport report = storage::SettleInterruptedSaves();
    EXPECT_EQ(report.putBack, Names{path});
    EXPECT_EQ(*storage::ReadFile(path), kOld);
    EXPECT_EQ(Entries(StateFolder("journal")), Names{});
}

// A restore that fails (a full disk) keeps the journal, and the start names the file. Until the
// journal is settled nothing reads the torn file: its values would be shown, and a save of them
// would later be put back.
TEST_F(RecoveryTest, AFileThatCannotBePutBackKeepsItsJournalAndIsNotRead)
{
    const std::string torn = kNew.substr(0, 20) + kOld.substr(20);
    folder.Write("DB.ini", torn);
    LeaveJournal({{JournalEntry(folder.File("DB.ini"), kOld, kNew)}});
    storage::RecoveryReport report;
    {
        FaultyFileSystem full(1, ENOSPC, FaultyFileSystem::Operation::Write);
        const platform::ScopedFileSystem scope(full);
        report = storage::SettleInterruptedSaves();
    }
    ASSERT_EQ(report.unsettled.size(), 1u);
    EXPECT_EQ(report.unsettled[0].path, folder.File("DB.ini"));
    EXPECT_EQ(report.unsettled[0].failure, SystemFailure(ENOSPC));
    EXPECT_EQ(folder.Read("DB.ini"), torn);
    EXPECT_EQ(Entries(StateFolder("journal")).size(), 1u);

    const TSettings settings =
        Settings::ReadSettings(ProgramIn(folder), {report.unsettled[0].path});
    EXPECT_TRUE(settings.DatabaseIni.InterruptedSave);
    EXPECT_EQ(settings.Values.host, "");

    // The next start, with room on the disk, settles it.
    EXPECT_EQ(storage::SettleInterruptedSaves().putBack, Names{folder.File("DB.ini")});
    EXPECT_EQ(folder.Read("DB.ini"), kOld);
    EXPECT_EQ(Entries(StateFolder("journal")), Names{});
}

// A journal whose bytes were damaged can put nothing back: it is set aside where the user can
// find it, named with the file it was about where its header still tells; nothing is written.
TEST_F(RecoveryTest, ADamagedJournalIsSetAsideAndTold)
{
    const std::string torn = kNew.substr(0, 20) + kOld.substr(20);
    for (const bool headerWhole : {true, false}) {
        SCOPED_TRACE(headerWhole ? "contents damaged" : "header damaged");
        fs::remove_all(StateFolder("kept"));
        folder.Write("DB.ini", torn);
        LeaveJournal({{JournalEntry(folder.File("DB.ini"), kOld, kNew)}});
        const fs::path journal = StateFolder("journal") / Entries(StateFolder("journal")).at(0);
        std::string bytes = ReadFile(journal);
        bytes[headerWhole ? bytes.size() - 20 : 30] ^= 0x40;
        std::ofstream(journal, std::ios::binary) << bytes;

        const storage::RecoveryReport report = storage::SettleInterruptedSaves();
        ASSERT_EQ(report.damaged.size(), 1u);
        EXPECT_EQ(report.damaged[0].paths, headerWhole ? Names{folder.File("DB.ini")} : Names{});
        EXPECT_EQ(ReadFile(platform::SystemPath(report.damaged[0].copy)), bytes);
        EXPECT_EQ(folder.Read("DB.ini"), torn);
        EXPECT_EQ(Entries(StateFolder("journal")), Names{});
    }
}

// Nothing but a regular file in the journal folder is opened: a FIFO named like a journal or an
// unfinished one would make the start wait for ever.
TEST_F(RecoveryTest, AFifoInTheJournalFolderDoesNotHoldTheStart)
{
    ASSERT_TRUE(platform::JournalStore::MakePrivateFolder(StateFolder("journal")));
    for (const char* name : {"1-2.journal", ".unfinished-abcdef"})
        ASSERT_EQ(::mkfifo((StateFolder("journal") / name).c_str(), 0600), 0);
    const storage::RecoveryReport report = storage::SettleInterruptedSaves();
    EXPECT_TRUE(report.Empty());
}

// A share or disk not mounted yet at the start leaves the path on the file system below it: the
// journal stays, and puts the file back once the file system is there again, whatever device
// number it then gets.
TEST_F(RecoveryTest, AFileSystemNotMountedYetKeepsTheJournal)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    const fs::path image = folder.Path() / "share.img";
    const fs::path mounted = folder.Path() / "share";
    fs::create_directory(mounted);
    const std::string mount = "mount -o loop " + image.string() + " " + mounted.string();
    if (std::system(("dd if=/dev/zero of=" + image.string() +
                     " bs=1k count=512 status=none && mkfs.ext2 -q " + image.string() + " && " +
                     mount)
                        .c_str()) != 0)
        GTEST_SKIP() << "no loop device to mount a file system on";
    const std::string path = platform::PathText(mounted / "DB.ini");
    std::ofstream(mounted / "DB.ini", std::ios::binary) << kNew.substr(0, 20) + kOld.substr(20);
    LeaveJournal({{JournalEntry(path, kOld, kNew)}});
    ASSERT_EQ(::umount(mounted.c_str()), 0);

    const storage::RecoveryReport early = storage::SettleInterruptedSaves();
    ASSERT_EQ(early.unsettled.size(), 1u);
    EXPECT_EQ(early.unsettled[0].path, path);
    EXPECT_EQ(Entries(StateFolder("journal")).size(), 1u);

    ASSERT_EQ(std::system(mount.c_str()), 0);
    const storage::RecoveryReport later = storage::SettleInterruptedSaves();
    EXPECT_EQ(later.putBack, Names{path});
    EXPECT_EQ(ReadFile(mounted / "DB.ini"), kOld);
    ::umount(mounted.c_str());
    EXPECT_EQ(Entries(StateFolder("journal")), Names{});
}

// When the home cannot take a journal, it goes to a private folder of this user in /var/tmp,
// found by its owner and mode: a folder, file or link another user made there first, under any
// name, is never used.
TEST_F(RecoveryTest, NoOtherUserCanBlockOrTakeTheJournalFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's files needs root";
    constexpr uid_t kOther = 65534;
    const std::string prefix = "/var/tmp/dbsetup-" + std::to_string(::geteuid()) + "-";
    const fs::path foreignFolder = prefix + "other1", foreignLink = prefix + "other2";
    fs::create_directory(foreignFolder);
    ASSERT_EQ(::chown(foreignFolder.c_str(), kOther, kOther), 0);
    ::chmod(foreignFolder.c_str(), 0700);
    fs::create_directory_symlink(folder.Path(), foreignLink);
    // The state folder cannot be made: a file stands where its folder would be.
    folder.Write("state-file", "");
    ::setenv("XDG_STATE_HOME", (folder.Path() / "state-file").c_str(), 1);

    const auto temporary = platform::JournalStore::TemporaryFolders();
    EXPECT_EQ(std::count(temporary.begin(), temporary.end(), foreignFolder), 0);
    EXPECT_EQ(std::count(temporary.begin(), temporary.end(), foreignLink), 0);
    folder.Write("DB.ini", kOld);
    fs::create_hard_link(folder.Path() / "DB.ini", folder.Path() / "link.ini"); // in place
    EXPECT_TRUE(storage::WriteFile(folder.File("DB.ini"), kNew));
    EXPECT_EQ(folder.Read("link.ini"), kNew);
    EXPECT_TRUE(fs::is_empty(foreignFolder));
    fs::remove(foreignFolder);
    fs::remove(foreignLink);
}

// The files of a save are one transaction: a write that fails at the second or the third file
// puts back those written before it, and no journal stays.
TEST_F(RecoveryTest, AFailedWriteOfALaterFilePutsBackTheEarlierOnes)
{
    const std::vector<storage::FileChange> changes = {
        {folder.File("dbsetup.ini"), "[Ini]\r\nBin=1\r\n", std::nullopt},
        {folder.File("DB.ini"), kNew, std::nullopt},
        {folder.File("DB.dat"), "new password file", std::nullopt},
    };
    for (const bool inPlace : {false, true}) {
        for (const std::size_t failing : {1u, 2u}) {
            SCOPED_TRACE(::testing::Message()
                         << (inPlace ? "in place" : "replaced") << ", file " << failing + 1);
            for (const char* name : {"dbsetup.ini", "DB.ini", "DB.dat"}) {
                fs::remove(folder.Path() / (std::string(name) + ".link"));
                folder.Write(name, std::string("old ") + name);
                if (inPlace)
                    fs::create_hard_link(folder.Path() / name,
                                         folder.Path() / (std::string(name) + ".link"));
            }
            // The failing file's commit, or its write in place.
            FaultyFileSystem faulty(1, EIO,
                                    inPlace ? FaultyFileSystem::Operation::Write
                                            : FaultyFileSystem::Operation::Commit,
                                    changes[failing].path);
            const platform::ScopedFileSystem scope(faulty);
            const auto written = storage::WriteFiles(changes);
            ASSERT_FALSE(written);
            EXPECT_EQ(written.error().path, changes[failing].path);
            EXPECT_EQ(written.error().failure, SystemFailure(EIO));
            EXPECT_FALSE(written.error().putBackLater);
            for (const char* name : {"dbsetup.ini", "DB.ini", "DB.dat"})
                EXPECT_EQ(folder.Read(name), std::string("old ") + name) << name;
            EXPECT_EQ(Entries(StateFolder("journal")), Names{});
        }
    }
}

// A replacement the system refuses at its last step, leaving the file as it was (on Windows another
// program opened the file meanwhile without sharing its removal; Wine's replacement of a file in a
// folder whose path is near MAX_PATH), is no failure of the save: the file is written in place
// instead, under a journal as every write in place is, in a save of one file or of three.
TEST_F(RecoveryTest, AReplacementRefusedAtItsCommitIsWrittenInPlace)
{
    const std::vector<storage::FileChange> all = {
        {folder.File("dbsetup.ini"), "[Ini]\r\nBin=1\r\n", std::nullopt},
        {folder.File("DB.ini"), kNew, std::nullopt},
        {folder.File("DB.dat"), "new password file", std::nullopt},
    };
    for (const std::size_t count : {1u, 3u}) {
        SCOPED_TRACE(count);
        const std::vector<storage::FileChange> changes(all.begin(), all.begin() + count);
        for (const storage::FileChange& change : changes)
            folder.Write(fs::path(change.path).filename().string(), "old");
        const storage::FileChange& refused = changes.back();
        const ino_t inode = [&] {
            struct stat info = {};
            ::stat(platform::SystemPath(refused.path).c_str(), &info);
            return info.st_ino;
        }();
        FaultyFileSystem refusing(1, FaultyFileSystem::kNotReplaceable,
                                  FaultyFileSystem::Operation::Commit, refused.path);
        const platform::ScopedFileSystem scope(refusing);
        ASSERT_TRUE(storage::WriteFiles(changes));
        for (const storage::FileChange& change : changes)
            EXPECT_EQ(folder.Read(fs::path(change.path).filename().string()), change.content);
        struct stat after = {};
        ASSERT_EQ(::stat(platform::SystemPath(refused.path).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, inode) << "not written in place";
        EXPECT_EQ(Entries(StateFolder("journal")), Names{});
    }
}

// A file already holding its new content is not written at all, not even its time stamps: a
// second save of the same values changes nothing.
TEST_F(RecoveryTest, AnUnchangedFileIsNotTouched)
{
    folder.Write("DB.ini", kNew);
    const fs::file_time_type before = fs::last_write_time(folder.Path() / "DB.ini");
    FaultyFileSystem counting(0, 0, FaultyFileSystem::Operation::Commit);
    const platform::ScopedFileSystem scope(counting);
    ASSERT_TRUE(storage::WriteFiles({{folder.File("DB.ini"), kNew, std::nullopt}}));
    EXPECT_EQ(counting.Counted(), 0);
    EXPECT_EQ(fs::last_write_time(folder.Path() / "DB.ini"), before);
}

} // namespace
