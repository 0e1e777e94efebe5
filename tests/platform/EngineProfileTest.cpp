#include "FaultyFileSystem.h"
#include "FileLimits.h"
#include "FileReading.h"
#include "FileTestSupport.h"
#include "FileTransaction.h"
#include "IniConformance.h"
#include "ProfileBackend.h"
#include "SystemFailure.h"
#include "TempFolder.h"
#include "Utf16File.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

using base::Failure;
using platform::EngineProfile;

class EngineConformance : public testing::TestWithParam<IniCase>
{
};

TEST_P(EngineConformance, ReadsWritesAndFileBytes)
{
    EngineProfile profile;
    RunIniCase(profile, GetParam(), CompareFiles::Yes);
}

INSTANTIATE_TEST_SUITE_P(IniCases, EngineConformance, testing::ValuesIn(IniCases::All()),
                         IniCaseName);

constexpr std::string_view kOriginal = "[S]\r\nkept=1\r\n";

TEST(EngineProfile, RefusesStructureBreakingWritesWithoutTouchingTheFile)
{
    struct Row
    {
        std::string section, key, value;
    };
    const Row rows[] = {
        {"S", "k", "x\r\n[Other]\r\ny=1"},  {"S", "a=b", "1"}, {"S", ";c", "1"}, {"S]x", "k", "1"},
        {"S", "k", std::string("a\0b", 3)},
    };
    TempFolder folder;
    folder.Write("existing.ini", kOriginal);
    EngineProfile profile;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.section + " / " + row.key);
        EXPECT_EQ(FailureOf(WriteOne(profile, folder.File("existing.ini"), row.section, row.key,
                                     row.value)),
                  SystemFailure(platform::kInvalidParameter));
        EXPECT_EQ(
            FailureOf(WriteOne(profile, folder.File("new.ini"), row.section, row.key, row.value)),
            SystemFailure(platform::kInvalidParameter));
    }
    EXPECT_EQ(folder.Read("existing.ini"), kOriginal);
    EXPECT_FALSE(folder.Exists("new.ini"));
}

// Several keys go into the file in one write; a refused write changes nothing, and what was
// written before stays.
TEST(EngineProfile, WritesASectionsKeysAtOnceAndRefusedWritesChangeNothing)
{
    TempFolder folder;
    EngineProfile profile;
    const std::string path = folder.File("settings.ini");
    const platform::ProfileValue values[] = {{"first", "1"}, {"second", "2"}, {"FIRST", "3"}};
    {
        FaultyFileSystem counting;
        platform::ScopedFileSystem scope(counting);
        ASSERT_TRUE(profile.WriteStrings(path, "S", values));
        // The missing file opened to be read and to be written, the new one created, written
        // whole and committed.
        EXPECT_EQ(counting.Counted(), 5);
    }
    EXPECT_EQ(folder.Read("settings.ini"), "[S]\r\nfirst=3\r\nsecond=2\r\n");
    folder.MakeReadOnly("settings.ini");

    EXPECT_EQ(FailureOf(WriteOne(profile, path, "S", "third", "3")), SystemFailure(kAccessDenied));
    EXPECT_EQ(folder.Read("settings.ini"), "[S]\r\nfirst=3\r\nsecond=2\r\n");
    EXPECT_EQ(FailureOf(WriteOne(profile, folder.File("missing/settings.ini"), "S", "k", "v")),
              SystemFailure(kFolderNotFound));
    EXPECT_FALSE(folder.Exists("missing"));
}

TEST(EngineProfile, ADirectoryReadsAsDefaultsAndIsNotWritten)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "dir.ini");
    EngineProfile profile;
    EXPECT_EQ(profile.ReadString(folder.File("dir.ini"), "S", "k", "dflt"), "dflt");
    EXPECT_FALSE(WriteOne(profile, folder.File("dir.ini"), "S", "k", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "dir.ini"));
}

TEST(EngineProfile, FailingFileOperationsLeaveTheFileAsItWas)
{
    using Operation = FaultyFileSystem::Operation;
    for (const Operation failing :
         {Operation::Open, Operation::Read, Operation::Write, Operation::Commit}) {
        SCOPED_TRACE(static_cast<int>(failing));
        TempFolder folder;
        folder.Write("settings.ini", kOriginal);
        FaultyFileSystem files(1, EIO, failing);
        platform::ScopedFileSystem scope(files);
        EngineProfile profile;
        EXPECT_EQ(FailureOf(WriteOne(profile, folder.File("settings.ini"), "S", "kept", "2")),
                  SystemFailure(EIO));
        EXPECT_EQ(folder.Read("settings.ini"), kOriginal);
    }
}

TEST(EngineProfile, WritingTheSameValueReplacesNothingYetIsRefusedForAReadOnlyFile)
{
    TempFolder folder;
    folder.Write("settings.ini", kOriginal);
    const std::string path = folder.File("settings.ini");
    EngineProfile profile;
    {
        FaultyFileSystem files(1, EIO, FaultyFileSystem::Operation::Commit);
        platform::ScopedFileSystem scope(files);
        EXPECT_TRUE(WriteOne(profile, path, "s", "KEPT", "1"));
        EXPECT_EQ(files.Counted(), 0);
    }
    folder.MakeReadOnly("settings.ini");
    EXPECT_EQ(FailureOf(WriteOne(profile, path, "S", "kept", "1")), SystemFailure(kAccessDenied));
    EXPECT_EQ(folder.Read("settings.ini"), kOriginal);
    const std::filesystem::directory_iterator entries(folder.Path());
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 1);
}

std::string RandomBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(random));
    return bytes;
}

TEST(EngineProfile, BadFilesGiveDefaultsOrValues)
{
    const std::string target = "\r\n[Target]\r\nk=found\r\n";
    struct Row
    {
        const char* name;
        std::string content;
        std::string expected;
    };
    const Row rows[] = {
        {"empty", "", "dflt"},
        {"binary", RandomBytes(64 * 1024, 1) + target, "found"},
        {"binary in UTF-16",
         "\xFF\xFE" + RandomBytes(64 * 1024, 3) +
             Utf16File(u"\r\n[Target]\r\nk=found\r\n").substr(2),
         "found"},
        {"nul bytes only", std::string(4096, '\0'), "dflt"},
        {"20 MB of junk", RandomBytes(20 * 1024 * 1024, 2) + target, "found"},
        {"one long line", "[Target]\r\nk=" + std::string(8 * 1024 * 1024, '[') + "]",
         std::string(2047, '[')},
        {"long header", "[" + std::string(8 * 1024 * 1024, 'T') + "]\r\nk=1\r\n", "dflt"},
    };
    EngineProfile profile;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        folder.Write("bad.ini", row.content);
        const std::string path = folder.File("bad.ini");
        EXPECT_EQ(profile.ReadString(path, "Target", "k", "dflt"), row.expected);
        ASSERT_TRUE(WriteOne(profile, path, "Target", "k", "new"));
        EXPECT_EQ(profile.ReadString(path, "Target", "k", "dflt"), "new");
    }
}

// A file larger than any settings file is never read (a 1 TB sparse file once ran the program
// out of memory), so it reads as defaults, and never written over, as that would lose it.
TEST(EngineProfile, FilesTooLargeToBeSettingsAreNeitherReadNorWritten)
{
    TempFolder folder;
    folder.Write("huge.ini", "[Target]\r\nk=found\r\n");
    const std::uint64_t size = std::uint64_t(1) << 40;
    std::error_code sparse;
    std::filesystem::resize_file(folder.Path() / "huge.ini", size, sparse);
    if (sparse)
        std::filesystem::resize_file(folder.Path() / "huge.ini", storage::kMaxSettingsFileSize + 1);
    const std::uint64_t before = std::filesystem::file_size(folder.Path() / "huge.ini");
    const std::string path = folder.File("huge.ini");

    EngineProfile profile;
    EXPECT_EQ(profile.ReadString(path, "Target", "k", "dflt"), "dflt");
    const std::optional<Failure> failure = FailureOf(WriteOne(profile, path, "Target", "k", "new"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Why(), Failure::Reason::TooLarge);
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "huge.ini"), before);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"huge.ini"});
}

} // namespace
