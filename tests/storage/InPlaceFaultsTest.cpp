// A file written in place must end old or new, whatever stops the write: a full disk, a file
// size limit, an I/O error, a quota, a kill. The faults are injected where they happen, at the
// system calls: this test program's own pwrite, fallocate and fstatvfs stand in for the C
// library's, and the file code linked into it calls them.

#include "ChildProcess.h"
#include "FileLimits.h"
#include "FileReading.h"
#include "FileSystem.h"
#include "FileTestSupport.h"
#include "FileTransaction.h"
#include "JournalFolders.h"
#include "JournalStore.h"
#include "Recovery.h"
#include "SaveJournal.h"
#include "SystemFailure.h"
#include "TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What the stand-ins do. Each write named in failing (counted from 1) writes half of what it was
// given, then fails with its error, or, with error 0, ends the process there as a kill would.
struct Faults
{
    std::map<int, int> failing = {};
    bool noReservation = false; // fallocate as on a file system that cannot reserve (ext2)
    std::uint64_t freeBlocks = std::numeric_limits<std::uint64_t>::max();
    int writes = 0;
};
Faults faults;

constexpr int kKilled = 42;

} // namespace

extern "C" ssize_t pwrite(int descriptor, const void* data, size_t count, off_t offset)
{
    if (const auto fault = faults.failing.find(++faults.writes); fault != faults.failing.end()) {
        ::syscall(SYS_pwrite64, descriptor, data, count / 2, offset);
        if (fault->second == 0)
            ::_exit(kKilled);
        errno = fault->second;
        return -1;
    }
    return ::syscall(SYS_pwrite64, descriptor, data, count, offset);
}

extern "C" int fallocate(int descriptor, int mode, off_t offset, off_t length)
{
    if (faults.noReservation) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fallocate, descriptor, mode, offset, length));
}

extern "C" int fstatvfs(int descriptor, struct statvfs* space)
{
    struct statfs system = {};
    if (::syscall(SYS_fstatfs, descriptor, &system) != 0)
        return -1;
    *space = {};
    space->f_bsize = space->f_frsize = static_cast<unsigned long>(system.f_bsize);
    space->f_blocks = system.f_blocks;
    space->f_bfree = std::min<std::uint64_t>(system.f_bfree, faults.freeBlocks);
    space->f_bavail = std::min<std::uint64_t>(system.f_bavail, faults.freeBlocks);
    return 0;
}

namespace {

namespace fs = std::filesystem;
using base::Failure;

const std::string kOld = "[Databáze]\r\nHost=old-host\r\nUser=old-user\r\n";
const std::string kNew = kOld + std::string(20000, 'x') + "\r\n";

// A file with a second hard link, so that it is written in place: a rename would leave the other
// name with the old content.
class InPlaceFaultsTest : public ::testing::Test
{
protected:
    void SetUp() override { Prepare(); }
    void TearDown() override { faults = {}; }

    void Prepare() const
    {
        folder.Write("DB.ini", kOld);
        fs::remove(folder.Path() / "link.ini");
        fs::create_hard_link(folder.Path() / "DB.ini", folder.Path() / "link.ini");
    }

    std::string Path() const { return folder.File("DB.ini"); }

    // The exit code of a child process that writes the new content with childFaults: 0 written,
    // 1 failed, kKilled killed.
    int WriteInChild(const Faults& childFaults) const
    {
        return InChild([&] {
            faults = childFaults;
            return storage::WriteFile(Path(), kNew) ? 0 : 1;
        });
    }

    // The journals this user keeps: none once every write has ended or been undone.
    std::vector<std::string> Journals() const
    {
        std::vector<std::string> names;
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(journals.State("journal"), missing))
            names.push_back(entry.path().filename().string());
        return names;
    }

    JournalFolders journals;
    TempFolder folder;
};

TEST_F(InPlaceFaultsTest, AFailedWriteLeavesTheOldContentAndNoJournal)
{
    struct Row
    {
        const char* name;
        Faults faults;
        int error;
    };
    const Row rows[] = {
        // Refused before the first byte: the growth does not fit the free space.
        {"full disk that cannot reserve", {.noReservation = true, .freeBlocks = 2}, ENOSPC},
        // The second write is the file's own (the first is its journal): stopped half-way.
        {"full disk half-way", {.failing = {{2, ENOSPC}}}, ENOSPC},
        {"I/O error half-way", {.failing = {{2, EIO}}}, EIO},
        {"quota half-way", {.failing = {{2, EDQUOT}}}, EDQUOT},
        {"file size limit half-way", {.failing = {{2, EFBIG}}}, EFBIG},
        // Without room for a journal in any of the user's journal folders (the state folder, the
        // private ones in /var/tmp, a new one there) nothing is written.
        {"no room for any journal",
         {.failing =
              {{1, ENOSPC}, {2, EDQUOT}, {3, EDQUOT}, {4, EDQUOT}, {5, EDQUOT}, {6, EDQUOT}}},
         EDQUOT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Prepare();
        faults = row.faults;
        EXPECT_EQ(FailureOf(storage::WriteFile(Path(), kNew)), SystemFailure(row.error));
        faults = {};
        EXPECT_EQ(folder.Read("DB.ini"), kOld);
        EXPECT_EQ(folder.Read("link.ini"), kOld);
        EXPECT_EQ(Journals(), std::vector<std::string>{});
    }
}

// Where no folder can take the journal, the refusal names the folders tried, not the file.
TEST_F(InPlaceFaultsTest, WithoutRoomForAJournalTheRefusalNamesTheFoldersTried)
{
    faults = {
        .failing = {{1, ENOSPC}, {2, EDQUOT}, {3, EDQUOT}, {4, EDQUOT}, {5, EDQUOT}, {6, EDQUOT}}};
    const auto written = storage::WriteFiles({{Path(), kNew, std::nullopt}});
    faults = {};
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().reason, storage::WriteFailure::Reason::Journal);
    EXPECT_EQ(written.error().path, "");
    ASSERT_GE(written.error().folders.size(), 2u);
    EXPECT_EQ(written.error().folders.front(), platform::PathText(journals.State("journal")));
    EXPECT_TRUE(written.error().folders.back().starts_with("/var/tmp/dbsetup-"));
    EXPECT_EQ(folder.Read("DB.ini"), kOld);
}

// A write killed at any of its writes (the journal's or the file's own) leaves, once the next
// start has recovered, the file old or new byte for byte, and no journal.
TEST_F(InPlaceFaultsTest, AWriteKilledAtAnyWriteIsUndoneAtTheNextStart)
{
    bool completed = false;
    int putBack = 0;
    for (int write = 1; !completed; ++write) {
        SCOPED_TRACE("killed at write " + std::to_string(write));
        ASSERT_LT(write, 20) << "the write never completed";
        Prepare();
        const int exit = WriteInChild({.failing = {{write, 0}}});
        ASSERT_TRUE(exit == 0 || exit == kKilled) << exit;
        completed = exit == 0;

        const std::vector<std::string> recovered = storage::SettleInterruptedSaves().putBack;
        const std::string content = folder.Read("DB.ini");
        EXPECT_TRUE(content == kOld || content == kNew) << content.size() << " bytes";
        EXPECT_EQ(content, completed ? kNew : kOld);
        EXPECT_EQ(folder.Read("link.ini"), content);
        // Only a file whose own write was cut short had to be put back.
        if (!recovered.empty()) {
            EXPECT_EQ(recovered, std::vector<std::string>{
                                     platform::PathText(fs::canonical(folder.Path() / "DB.ini"))});
            ++putBack;
        }
        EXPECT_EQ(Journals(), std::vector<std::string>{});
    }
    EXPECT_EQ(putBack, 1);
}

// A journal that the state folder cannot take (a full home, one over its quota) goes to the
// user's folder in /var/tmp, and undoes a killed write from there.
TEST_F(InPlaceFaultsTest, AJournalTheStateFolderCannotTakeGoesToTheNextFolder)
{
    // The first write is the journal in the state folder, the second the one in /var/tmp, the
    // third the file's own.
    ASSERT_EQ(WriteInChild({.failing = {{1, EDQUOT}, {3, 0}}}), kKilled);
    ASSERT_NE(folder.Read("DB.ini"), kOld);

    static_cast<void>(storage::SettleInterruptedSaves());
    // Put back by this recovery, or by a dbsetup of another test that started meanwhile.
    EXPECT_EQ(folder.Read("DB.ini"), kOld);
    EXPECT_EQ(Journals(), std::vector<std::string>{});
}

// Another dbsetup that starts while a write is under way waits for that write's journal, and
// leaves it alone; once the write has ended there is nothing to put back.
TEST_F(InPlaceFaultsTest, AJournalInUseIsWaitedForAndNotRecovered)
{
    const JournalFormat::Journal journal{{JournalEntry(Path(), kOld, kNew)}};
    base::Result<storage::SaveJournal, storage::JournalRefusal> held =
        storage::SaveJournal::Begin(journal);
    ASSERT_TRUE(held);
    folder.Write("DB.ini", kNew.substr(0, 100)); // the write, half done

    const pid_t writer = ::fork();
    if (writer == 0) {
        // The write goes on a moment, then ends, and its journal goes.
        ::usleep(300000);
        folder.Write("DB.ini", kNew);
        ::_exit(held->End() ? 0 : 1);
    }
    EXPECT_EQ(InChild([] { return storage::SettleInterruptedSaves().putBack.empty() ? 0 : 1; }), 0);
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_EQ(folder.Read("DB.ini"), kNew);
    EXPECT_EQ(Journals(), std::vector<std::string>{});
}

} // namespace
