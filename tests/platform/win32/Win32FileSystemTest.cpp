#include "Cp1250.h"
#include "FileReading.h"
#include "FileSystem.h"
#include "FileTestSupport.h"
#include "FileTransaction.h"
#include "JournalStore.h"
#include "Recovery.h"
#include "SaveJournal.h"
#include "SystemFailure.h"
#include "TempFolder.h"
#include "WriteChecks.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using base::Failure;
using Names = std::vector<std::string>;

// What the core names in code page 1250, whatever the process's ANSI code page; the system keeps
// names in Unicode.
TEST(Win32FileSystem, PathsAreInTheCodePage)
{
    TempFolder folder;
    const std::string path = folder.Text() + "\\Databáze.dat"_cp1250;
    ASSERT_TRUE(storage::WriteFile(path, "x"));
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / L"Datab\u00E1ze.dat"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(FailureOf(storage::ReadFile(path)), std::nullopt);
    EXPECT_EQ(*storage::ReadFile(path), "x");
    EXPECT_EQ(storage::Probe(path), platform::PathKind::File);
    EXPECT_EQ(platform::PathText(L"\u0141\u4E2D.ini"), "\xA3?.ini");
}

// Another program's opening of path (code page 1250), closed with the object. Sharing is decided
// per opening, so one of this process's stands for the companion's.
class OtherOpening
{
public:
    OtherOpening(const std::string& path, DWORD sharing)
        : handle_(CreateFileW(platform::SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << GetLastError();
    }
    ~OtherOpening() { CloseHandle(handle_); }
    OtherOpening(const OtherOpening&) = delete;
    OtherOpening& operator=(const OtherOpening&) = delete;

private:
    HANDLE handle_;
};

// The companion may have the file open. Held without sharing writing, the file is refused before
// anything is written, and stays as it was; held with sharing of reading and writing but not of
// its deletion, it cannot be replaced, and is written in place instead.
TEST(Win32FileSystem, AFileAnotherProgramHolds)
{
    TempFolder folder;
    folder.Write("DB.dat", "old content");
    const std::string path = folder.File("DB.dat");
    for (const DWORD sharing : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
        SCOPED_TRACE(sharing);
        const OtherOpening other(path, sharing);
        if (sharing == 0) {
            EXPECT_EQ(FailureOf(storage::ReadFile(path)), SystemFailure(ERROR_SHARING_VIOLATION));
        }
        const auto refused = storage::CheckWrite({path, "new", std::nullopt});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().reason, storage::WriteRefusal::Reason::InUse);
        EXPECT_EQ(refused.error().failure, SystemFailure(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(refused.error().failure->Why(), Failure::Reason::InUse);
        EXPECT_EQ(FailureOf(storage::WriteFile(path, "new")),
                  SystemFailure(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(folder.Read("DB.dat"), "old content");
    {
        const OtherOpening other(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_EQ(FailureOf(storage::ReadFile(path)), std::nullopt);
        EXPECT_TRUE(storage::CheckWrite({path, "new", std::nullopt}));
        EXPECT_TRUE(storage::WriteFile(path, "new"));
    }
    EXPECT_EQ(folder.Read("DB.dat"), "new");
    EXPECT_EQ(FolderEntries(folder), Names{"DB.dat"});
}

// A save writes all of its files or none: the third one held by another program, the first two
// keep their old content, and no journal is left.
TEST(Win32FileSystem, ASaveWhoseThirdFileIsHeldWritesNothing)
{
    TempFolder folder;
    const Names names = {"dbsetup.ini", "DB.ini", "DB.dat"};
    std::vector<storage::FileChange> changes;
    for (const std::string& name : names) {
        folder.Write(name, "old " + name);
        changes.push_back({folder.File(name), "new " + name, std::nullopt});
    }
    const OtherOpening other(folder.File("DB.dat"), FILE_SHARE_READ);
    const auto written = storage::WriteFiles(changes);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().reason, storage::WriteFailure::Reason::File);
    EXPECT_EQ(written.error().path, folder.File("DB.dat"));
    EXPECT_EQ(written.error().failure.Why(), Failure::Reason::InUse);
    for (const std::string& name : names)
        EXPECT_EQ(folder.Read(name), "old " + name);
    EXPECT_EQ(FolderEntries(folder), (Names{"DB.dat", "DB.ini", "dbsetup.ini"}));
    EXPECT_TRUE(storage::SettleInterruptedSaves().Empty());
}

// A replacement would leave the file's other names with the old content.
TEST(Win32FileSystem, AFileWithASecondLinkIsWrittenInPlace)
{
    TempFolder folder;
    folder.Write("DB.dat", "old");
    ASSERT_TRUE(CreateHardLinkW((folder.Path() / "link.dat").c_str(),
                                (folder.Path() / "DB.dat").c_str(), nullptr));
    ASSERT_TRUE(storage::WriteFile(folder.File("DB.dat"), "new"));
    EXPECT_EQ(folder.Read("DB.dat"), "new");
    EXPECT_EQ(folder.Read("link.dat"), "new");
    EXPECT_EQ(FolderEntries(folder), (Names{"DB.dat", "link.dat"}));
}

// DB.dat is often a hidden system file: a save leaves it one.
TEST(Win32FileSystem, AReplacementKeepsTheFilesAttributes)
{
    TempFolder folder;
    folder.Write("DB.dat", "old");
    const fs::path path = folder.Path() / "DB.dat";
    constexpr DWORD kHiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), kHiddenSystem));
    ASSERT_TRUE(storage::WriteFile(folder.File("DB.dat"), "new"));
    EXPECT_EQ(folder.Read("DB.dat"), "new");
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & kHiddenSystem, kHiddenSystem);
    EXPECT_EQ(FolderEntries(folder), Names{"DB.dat"});
}

// A folder and a file name that together pass MAX_PATH (260) by far, each within what a name may
// be (255): created, replaced, checked and read like any other.
TEST(Win32FileSystem, PathsLongerThanMaxPathWork)
{
    TempFolder folder;
    const fs::path longFolder = folder.Path() / std::wstring(240, L'f');
    const std::wstring name = std::wstring(226, L'n') + L".ini";
    ASSERT_TRUE(CreateDirectoryW((LR"(\\?\)" + longFolder.wstring()).c_str(), nullptr))
        << GetLastError();
    const std::string path = platform::PathText(longFolder / name);
    ASSERT_GT(path.size(), MAX_PATH + 200u);

    EXPECT_EQ(storage::Probe(path), platform::PathKind::Missing);
    EXPECT_TRUE(storage::CheckWrite({path, "[Databáze]\r\n"_cp1250, std::nullopt}));
    ASSERT_EQ(FailureOf(storage::WriteFile(path, "[Databáze]\r\n"_cp1250)), std::nullopt);
    EXPECT_EQ(storage::Probe(path), platform::PathKind::File);
    ASSERT_EQ(FailureOf(storage::WriteFile(path, "[Databáze]\r\nHost=x\r\n"_cp1250)), std::nullopt);
    EXPECT_EQ(FailureOf(storage::ReadFile(path)), std::nullopt);
    EXPECT_EQ(storage::ReadFile(path).value(), "[Databáze]\r\nHost=x\r\n"_cp1250);

    // Only the file is left in its folder; it and the folder are removed by their long names,
    // which the test folder's own removal would not reach.
    WIN32_FIND_DATAW found;
    const HANDLE search =
        FindFirstFileW((LR"(\\?\)" + longFolder.wstring() + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> entries;
    do {
        if (found.cFileName != std::wstring(L".") && found.cFileName != std::wstring(L".."))
            entries.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(entries, std::vector<std::wstring>{name});
    EXPECT_TRUE(DeleteFileW((LR"(\\?\)" + (longFolder / name).wstring()).c_str()));
    EXPECT_TRUE(RemoveDirectoryW((LR"(\\?\)" + longFolder.wstring()).c_str()));
}

// A file replaced in a folder whose path comes near MAX_PATH, as a program folder under a deep
// share may: Wine's ReplaceFileW makes a name of its own there in a buffer of MAX_PATH characters
// and fails (error 123) before it moves anything; the file is then written in place.
TEST(Win32FileSystem, AFileIsReplacedInAFolderNearMaxPath)
{
    TempFolder folder;
    const std::size_t base = folder.Path().wstring().size();
    ASSERT_LT(base, 200u);
    const fs::path deepFolder = folder.Path() / std::wstring(250 - base - 1, L'f');
    ASSERT_EQ(deepFolder.wstring().size(), 250u);
    ASSERT_TRUE(CreateDirectoryW((LR"(\\?\)" + deepFolder.wstring()).c_str(), nullptr))
        << GetLastError();
    const std::string path = platform::PathText(deepFolder / L"DB.ini");
    const std::string other = platform::PathText(deepFolder / L"DB.dat");

    ASSERT_EQ(FailureOf(storage::WriteFile(path, "[Databáze]\r\n"_cp1250)), std::nullopt);
    const auto written = storage::WriteFiles(
        {{path, "[Databáze]\r\nHost=x\r\n"_cp1250, {}}, {other, "password", {}}});
    EXPECT_TRUE(written) << (written ? 0 : written.error().failure.Number());
    EXPECT_EQ(storage::ReadFile(path).value(), "[Databáze]\r\nHost=x\r\n"_cp1250);
    EXPECT_EQ(storage::ReadFile(other).value(), "password");

    for (const wchar_t* name : {L"DB.ini", L"DB.dat"})
        EXPECT_TRUE(DeleteFileW((LR"(\\?\)" + (deepFolder / name).wstring()).c_str()));
    EXPECT_TRUE(RemoveDirectoryW((LR"(\\?\)" + deepFolder.wstring()).c_str())) << GetLastError();
}

// A link is followed where a write follows it, so that it stays a link, and refused where links
// are not followed (a journal's file put back).
TEST(Win32FileSystem, ALinkIsFollowedOrRefused)
{
    TempFolder folder;
    folder.Write("DB.ini", "old");
    const fs::path link = folder.Path() / "link.ini";
    CreateSymbolicLinkW(link.c_str(), (folder.Path() / "DB.ini").c_str(),
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "no symbolic link could be made here (Wine makes none; Windows only for "
                        "administrators or in developer mode)";

    platform::FileSystem& files = platform::SystemFiles();
    const std::optional<Failure> refused =
        FailureOf(files.Open(link, platform::Access::ReadWrite, platform::Links::Refuse));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Why(), Failure::Reason::Link);
    EXPECT_TRUE(files.Open(link, platform::Access::Read, platform::Links::Follow));
    EXPECT_EQ(storage::ResolvedPath(folder.File("link.ini")),
              storage::ResolvedPath(folder.File("DB.ini")));

    ASSERT_TRUE(storage::WriteFile(folder.File("link.ini"), "new"));
    EXPECT_EQ(folder.Read("DB.ini"), "new");
    EXPECT_NE(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

// A device is never read: NUL gives nothing, CON waits for a keyboard.
TEST(Win32FileSystem, RefusesDevices)
{
    const std::optional<Failure> refusal = FailureOf(storage::ReadFile("NUL"));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Why(), Failure::Reason::NotARegularFile);
    EXPECT_EQ(storage::Probe("NUL"), platform::PathKind::Other);
}

// While we have the file open, the companion may still open it to read and write it.
TEST(Win32FileSystem, OurOpeningsShareTheFile)
{
    TempFolder folder;
    folder.Write("DB.dat", "abcd");
    for (const platform::Access access : {platform::Access::Read, platform::Access::ReadWrite}) {
        auto file = platform::SystemFiles().Open(platform::SystemPath(folder.File("DB.dat")),
                                                 access, platform::Links::Refuse);
        ASSERT_TRUE(file);
        {
            const OtherOpening other(folder.File("DB.dat"), FILE_SHARE_READ | FILE_SHARE_WRITE);
        }
        EXPECT_TRUE((*file)->Close());
    }
}

// One journal, one holder: another dbsetup is told it is busy, yet may read what it names.
TEST(Win32JournalStore, AJournalIsHeldByOneAtATime)
{
    namespace Store = platform::JournalStore;
    TempFolder folder;
    const fs::path journals = folder.Path() / "journal";
    ASSERT_TRUE(Store::MakePrivateFolder(journals));
    EXPECT_TRUE(Store::IsPrivateFolder(journals));
    auto created = Store::CreateIn(journals, "journal bytes");
    ASSERT_TRUE(created);
    const std::vector<fs::path> listed = Store::ListIn(journals);
    ASSERT_EQ(listed.size(), 1u);

    const std::optional<Failure> busy = FailureOf(Store::Hold(listed[0]));
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->Why(), Failure::Reason::Busy);
    EXPECT_EQ(Store::Peek(listed[0]).value(), "journal bytes");

    created->reset(); // its process ended
    auto held = Store::Hold(listed[0]);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->bytes, "journal bytes");
    EXPECT_TRUE(held->file->Remove());
    EXPECT_EQ(Store::ListIn(journals), std::vector<fs::path>{});
}

// A save whose process ended half-way through writing a file in place is put back at the next
// start, from its journal, before anything is read.
TEST(Win32FileSystem, AKilledSaveIsPutBackAtTheNextStart)
{
    TempFolder folder;
    const std::string old = "[Databáze]\r\nHost=old-host\r\n"_cp1250;
    const std::string fresh = "[Databáze]\r\nHost=new-host\r\n"_cp1250;
    folder.Write("DB.ini", old);
    const std::string path = folder.File("DB.ini");
    {
        auto journal = storage::SaveJournal::Begin({{JournalEntry(path, old, fresh)}});
        ASSERT_TRUE(journal);
        // In place: the write cut short, the new content's first bytes over the old.
        folder.Write("DB.ini", fresh.substr(0, 18) + old.substr(18));
    } // the save ends without ending its journal, as a killed one does

    const storage::RecoveryReport report = storage::SettleInterruptedSaves();
    const std::string resolved = storage::ResolvedPath(path);
    EXPECT_EQ(report.putBack, Names{resolved});
    EXPECT_TRUE(report.changedMeanwhile.empty());
    EXPECT_TRUE(report.unsettled.empty());
    EXPECT_EQ(folder.Read("DB.ini"), old);
    EXPECT_TRUE(storage::SettleInterruptedSaves().Empty());
}

} // namespace
