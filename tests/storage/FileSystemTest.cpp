/*
 * Tests the file layer from the bottom up, on real files in a fresh temporary folder per test or
 * case. The pending replacement comes first, then whole-file writes and reads, and last the lock
 * held around a save. A replacement is created, written and then either committed or dropped, and
 * the old file must stay readable up to the commit. Most tests also compare the folder's entry
 * names, because a leftover temporary or lock file would show up only there. Failures are compared
 * by value or number, so a refusal for the wrong reason fails the test as well.
 */
#include "FileSystem.h"

#include "CommonUtils.h"
#include "FaultyFileSystem.h"
#include "FileLimits.h"
#include "FileReading.h"
#include "FileTestSupport.h"
#include "FileTransaction.h"
#include "SaveLock.h"
#include "TempFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using base::Failure;
using Names = std::vector<std::string>;

// Opens a replacement for the named file, modelled on the open old file when existing is true and
// on nothing (a null like) otherwise. Failures are reported with EXPECT and end in a null pointer,
// since ASSERT cannot be used in a function that returns a value; callers must therefore check the
// result before using it.
std::unique_ptr<platform::PendingFile> CreateReplacement(const TempFolder& folder,
                                                         const std::string& name, bool existing)
{
    platform::FileSystem& files = platform::SystemFiles();
    const std::filesystem::path path = platform::SystemPath(folder.File(name));
    std::unique_ptr<platform::OpenFile> like;
    if (existing) {
        auto opened = files.Open(path, platform::Access::ReadWrite, platform::Links::Refuse);
        EXPECT_EQ(FailureOf(opened), std::nullopt);
        like = opened ? std::move(*opened) : nullptr;
    }
    auto file = files.CreateReplacement(path, like.get());
    EXPECT_EQ(FailureOf(file), std::nullopt);
    return file ? std::move(*file) : nullptr;
}

TEST(PendingFile, OldFileStaysUntilCommit)
{
    TempFolder folder;
    folder.Write("DB.ini", "old");
    auto file = CreateReplacement(folder, "DB.ini", true);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("new content"));
    EXPECT_EQ(folder.Read("DB.ini"), "old");

    ASSERT_TRUE(file->Commit());
    EXPECT_EQ(folder.Read("DB.ini"), "new content");
    // Destroying the object after a commit must neither remove the file now in place nor leave a
    // temporary one beside it.
    file.reset();
    EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
}

TEST(PendingFile, DroppedWithoutCommitLeavesNothingBehind)
{
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing file" : "new file");
        TempFolder folder;
        if (existing)
            folder.Write("DB.ini", "old");
        auto file = CreateReplacement(folder, "DB.ini", existing);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write("new"));
        // Dropping the object without Commit is the cancel path: its destructor has to clean up.
        file.reset();

        EXPECT_EQ(FolderEntries(folder), existing ? Names{"DB.ini"} : Names{});
        if (existing) {
            EXPECT_EQ(folder.Read("DB.ini"), "old");
        }
    }
}

TEST(WriteFile, RefusedTargetsStayAsTheyWere)
{
#ifdef _WIN32
    constexpr int kIsDirectory = 5;
#else
    constexpr int kIsDirectory = EISDIR;
#endif
    // One refused write: prepare sets up the fresh folder, target is the path written relative to
    // it, and error is the system's number expected back.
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
        // Taken after prepare, so that what the case itself set up counts as already there. For
        // the missing folder the list is empty and must stay so: the write may not create
        // "missing" on the way.
        const Names before = FolderEntries(folder);

        const std::optional<Failure> refusal =
            FailureOf(storage::WriteFile(folder.File(c.target), "new"));
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->Number(), c.error);
        EXPECT_EQ(FolderEntries(folder), before);
    }
}

// A file larger than any settings file is refused before anything of it is read; one of exactly
// the limit is read whole.
TEST(ReadFile, FilesLargerThanTheLimitAreRefusedUnread)
{
    TempFolder folder;
    folder.Write("limit.ini", "");
    folder.Write("larger.ini", "");
    // Growing an empty file sets its size without the test having to build the content; the added
    // bytes read as zeros.
    std::filesystem::resize_file(folder.Path() / "limit.ini", storage::kMaxSettingsFileSize);
    std::filesystem::resize_file(folder.Path() / "larger.ini", storage::kMaxSettingsFileSize + 1);

    const std::optional<Failure> refusal = FailureOf(storage::ReadFile(folder.File("larger.ini")));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Why(), Failure::Reason::TooLarge);
    EXPECT_TRUE(refusal->RefusedReading());

    const base::Result<std::string> content = storage::ReadFile(folder.File("limit.ini"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->size(), storage::kMaxSettingsFileSize);
}

TEST(FileSystem, ProbeTellsFilesFromFolders)
{
    TempFolder folder;
    folder.Write("file", "x");
    std::filesystem::create_directory(folder.Path() / "folder");
    EXPECT_EQ(storage::Probe(folder.File("file")), platform::PathKind::File);
    EXPECT_EQ(storage::Probe(folder.File("folder")), platform::PathKind::Directory);
    EXPECT_EQ(storage::Probe(folder.File("missing")), platform::PathKind::Missing);
    // A missing parent folder counts as Missing too, not as a failure of its own.
    EXPECT_EQ(storage::Probe(folder.File("missing/file")), platform::PathKind::Missing);
}

TEST(WholeFile, ReplaceThenReadKeepsEveryByte)
{
    TempFolder folder;
    // All 256 byte values, among them NUL, CR and LF, which a text-mode conversion or a C string
    // would alter or cut short.
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    const std::string path = folder.File("DB.ini");

    // The order matters: the first pass creates the file with 256 bytes, the second replaces it
    // with nothing, so any old bytes left behind would show.
    for (const std::string& content : {all, std::string()}) {
        ASSERT_TRUE(storage::WriteFile(path, content));
        const base::Result<std::string> read = storage::ReadFile(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, content);
    }
    EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
}

TEST(WholeFile, MissingFileGivesItsError)
{
    TempFolder folder;
    EXPECT_EQ(FailureOf(storage::ReadFile(folder.File("missing.ini"))),
              SystemFailure(kFileNotFound));
}

// Opening and reading the file, opening, writing and committing its replacement: a failure at
// any of them leaves the old file whole.
TEST(WholeFile, GoesThroughTheCurrentFileSystem)
{
    // Only has to come back unchanged, which proves that the failure reported is the injected one.
    constexpr int kInjected = 28;
    TempFolder folder;
    folder.Write("DB.ini", "old");
    const std::string path = folder.File("DB.ini");

    for (int at = 1; at <= 5; ++at) {
        SCOPED_TRACE(at);
        FaultyFileSystem faulty(at, kInjected);
        // Declared after faulty, so it is destroyed first and the system's file system is back
        // before faulty goes away.
        platform::ScopedFileSystem scope(faulty);
        EXPECT_EQ(FailureOf(storage::WriteFile(path, "new")), SystemFailure(kInjected));
        EXPECT_EQ(folder.Read("DB.ini"), "old");
        EXPECT_EQ(FolderEntries(folder), Names{"DB.ini"});
    }
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE(at);
        FaultyFileSystem faulty(at, kInjected);
        platform::ScopedFileSystem scope(faulty);
        EXPECT_EQ(FailureOf(storage::ReadFile(path)), SystemFailure(kInjected));
    }
    // The system's file system is back once the scope has ended.
    EXPECT_TRUE(storage::WriteFile(path, "new"));
    EXPECT_EQ(folder.Read("DB.ini"), "new");
}

// The lock of a save: one holder at a time, whoever takes it (another process or another save of
// this one), however many of the files share a folder. The files stay readable, and the lock file
// goes with the lock.
TEST(SaveLock, OneHolderAtATime)
{
    using namespace std::chrono_literals;
    TempFolder folder;
    folder.Write("DB.ini", "content");
    std::filesystem::create_directory(folder.Path() / "other");
    // Three files in two folders; only DB.ini exists, as a lock does not need the files to be
    // there.
    const std::vector<std::string> files = {folder.File("DB.ini"), folder.File("DB.dat"),
                                            folder.File("other/dbsetup.ini")};
    auto first = storage::TakeSaveLock(files, 0ms);
    ASSERT_TRUE(first);
    EXPECT_TRUE((*first)->TakenOver().empty());

    // Asking for the second folder alone must be refused too, which shows that the first lock
    // covers every folder and not just that of the first file.
    for (const std::vector<std::string>& second :
         {files, std::vector<std::string>{folder.File("other/dbsetup.ini")}}) {
        const auto busy = storage::TakeSaveLock(second, 0ms);
        ASSERT_FALSE(busy);
        EXPECT_EQ(busy.error().reason, storage::LockRefusal::Reason::Busy);
        ASSERT_TRUE(busy.error().holder);
        EXPECT_EQ(busy.error().holder->computer, CommonUtils::ComputerName());
    }
    EXPECT_EQ(folder.Read("DB.ini"), "content");

    // Assigning an error to the result destroys the lock it held.
    first = storage::LockRefusal{}; // released
    EXPECT_EQ(FolderEntries(folder), (Names{"DB.ini", "other"}));
    EXPECT_TRUE(storage::TakeSaveLock(files, 0ms));
}

} // namespace
