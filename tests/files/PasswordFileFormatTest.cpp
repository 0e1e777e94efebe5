#include "PasswordFileFormat.h"

#include "Cp1250.h"
#include "FaultyFileSystem.h"
#include "FileTestSupport.h"
#include "TempFolder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>

namespace {

using namespace std::string_literals;
using platform::Failure;
using Names = std::vector<std::string>;
using Operation = FaultyFileSystem::Operation;

// Little-endian 32-bit words, written out independently of the code under test.
std::string Words(std::initializer_list<std::uint32_t> words)
{
    std::string bytes;
    for (const std::uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(word >> shift));
    return bytes;
}

std::string AllBytes()
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes.push_back(static_cast<char>(byte));
    return bytes;
}

// The number of counted operations a write or read of this password takes, found by doing it.
template <typename Action> int OperationsOf(Action action)
{
    FaultyFileSystem counting;
    platform::ScopedFileSystem scope(counting);
    action();
    return counting.Counted();
}

enum class AtPath { File, Directory, Nothing };

struct ReadCase
{
    const char* name;
    AtPath kind;
    std::string file;
    std::string password;
    std::optional<std::int32_t> key;
    std::optional<Failure> failure;
};

TEST(PasswordFileFormat, ReadsEveryLayout)
{
    const ReadCase cases[] = {
        {"header only, equal words: empty password", AtPath::File, Words({0x12345678, 0x12345678}),
         "", 0x12345678, std::nullopt},
        {"key 0: the fields hold the plain bytes", AtPath::File, Words({0, 3, 'a', 'b', 'c'}),
         "abc", 0, std::nullopt},
        // -7 is FFFFFFF9; 'x' + (-7) and 'y' + (-14) wrap below zero.
        {"negative key", AtPath::File, Words({0xFFFFFFF9, 0xFFFFFFFB, 0x71, 0x6B}), "xy", -7,
         std::nullopt},
        // K*2 = FFFFFFFE and K*3 = 17FFFFFFD: the products pass 2^32.
        {"products pass 2^32", AtPath::File,
         Words({0x7FFFFFFF, 0x80000002, 0x80000040, 0x00000040, 0x80000040}), "ABC", INT32_MAX,
         std::nullopt},
        {"high bytes and the undefined ones stay unsigned", AtPath::File,
         Words({1000, 1008, 1128, 2255, 3129, 4131, 5136, 6144, 7152, 8232}),
         "\x80\xFF\x81\x83\x88\x90\x98\xE8", 1000, std::nullopt},
        {"length minus key is INT32_MIN: nothing more is read", AtPath::File,
         Words({5, 0x80000005, 'A' + 5}), "", 5, std::nullopt},
        {"length one below the key", AtPath::File, Words({5, 4, 'A' + 5}), "", 5, std::nullopt},
        {"bytes after the last field are ignored", AtPath::File,
         Words({2, 4, 'a' + 2, 'b' + 4, 'c' + 6}) + "\x01\x02", "ab", 2, std::nullopt},
        {"cut inside a character field", AtPath::File, Words({0, 3, 'a', 'b'}) + "c\0"s, "ab", 0,
         Failure::EndOfFile()},
        {"cut inside the length field", AtPath::File, Words({9}) + "\x0B\0"s, "", 9,
         Failure::EndOfFile()},
        {"cut inside the key field", AtPath::File, "\x09\0\0"s, "", std::nullopt,
         Failure::EndOfFile()},
        {"empty file", AtPath::File, "", "", std::nullopt, Failure::EndOfFile()},
        {"upper bits of a decoded word are ignored", AtPath::File, Words({0, 1, 0xABCD0041}), "A",
         0, std::nullopt},
        // The length field claims 0x7FFFFFFF characters; the two that are there are decoded.
        {"length far beyond the file", AtPath::File, Words({1, 0x80000000, 'a' + 1, 'b' + 2}), "ab",
         1, Failure::EndOfFile()},
        {"a directory at the path", AtPath::Directory, "", "", std::nullopt, std::nullopt},
        {"no file", AtPath::Nothing, "", "", std::nullopt, std::nullopt},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.kind == AtPath::File)
            folder.Write("DB.dat", c.file);
        if (c.kind == AtPath::Directory)
            std::filesystem::create_directory(folder.Path() / "DB.dat");

        const auto result = PasswordFileFormat::Read(folder.File("DB.dat"));
        EXPECT_EQ(result.password, c.password);
        EXPECT_EQ(result.key, c.key);
        EXPECT_EQ(result.failure, c.failure);
    }
}

// A file larger than any password file is refused before it is read, whatever its length field
// claims; one read of the whole file is all a password takes.
TEST(PasswordFileFormat, ReadsOnlyAFileOfAPasswordFilesSize)
{
    TempFolder folder;
    const std::string path = folder.File("DB.dat");
    folder.Write("DB.dat", Words({0, 0x7FFFFFFF}));
    std::filesystem::resize_file(folder.Path() / "DB.dat", platform::kMaxSettingsFileSize + 1);
    const auto result = PasswordFileFormat::Read(path);
    EXPECT_EQ(result.password, "");
    EXPECT_EQ(result.key, std::nullopt);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->Why(), Failure::Reason::TooLarge);

    folder.Write("DB.dat", PasswordFileFormat::Encode(7, "heslo"));
    EXPECT_EQ(OperationsOf([&] { static_cast<void>(PasswordFileFormat::Read(path)); }),
              3); // open, read, close
}

TEST(PasswordFileFormat, WrittenFileReadsBackTheSameBytes)
{
    std::mt19937 random(20240601);
    std::vector<std::int32_t> keys = {0, 1, -1, INT32_MIN, INT32_MAX};
    for (int count = 0; count < 5; ++count)
        keys.push_back(static_cast<std::int32_t>(random()));
    const std::string password = AllBytes() + "heslo";

    for (const std::int32_t key : keys) {
        SCOPED_TRACE(key);
        TempFolder folder;
        const std::string path = folder.File("DB.dat");
        ASSERT_EQ(PasswordFileFormat::Write(path, key, password), std::nullopt);
        EXPECT_EQ(folder.Read("DB.dat"), PasswordFileFormat::Encode(key, password));
        EXPECT_EQ(folder.Read("DB.dat").size(), 8 + 4 * password.size());

        const auto result = PasswordFileFormat::Read(path);
        EXPECT_EQ(result.password, password);
        EXPECT_EQ(result.key, key);
        EXPECT_EQ(result.failure, std::nullopt);
    }
}

TEST(PasswordFileFormat, EncodeGivesTheLayout)
{
    EXPECT_EQ(PasswordFileFormat::Encode(-123456, ""),
              Words({static_cast<std::uint32_t>(-123456), static_cast<std::uint32_t>(-123456)}));
    // 'a' and E8 at positions 1 and 2; E8 is added as 232, not sign-extended.
    EXPECT_EQ(PasswordFileFormat::Encode(0x01020304, "ač"_cp1250),
              Words({0x01020304, 0x01020306, 0x01020365, 0x020406F0}));
}

TEST(PasswordFileFormat, WriteIntoAMissingFolderCreatesNothing)
{
    TempFolder folder;
    EXPECT_EQ(PasswordFileFormat::Write(folder.File("missing/DB.dat"), 7, "heslo"),
              SystemFailure(kFolderNotFound));
    EXPECT_EQ(FolderEntries(folder), Names{});
}

TEST(PasswordFileFormat, WriteRefusesAReadOnlyFile)
{
    TempFolder folder;
    const std::string path = folder.File("DB.dat");
    const std::string old = PasswordFileFormat::Encode(3, "old");
    folder.Write("DB.dat", old);
    folder.MakeReadOnly("DB.dat");

    EXPECT_EQ(PasswordFileFormat::Write(path, 3, "new"), SystemFailure(kAccessDenied));
    EXPECT_EQ(folder.Read("DB.dat"), old);
    EXPECT_EQ(FolderEntries(folder), Names{"DB.dat"});
}

// A write that fails anywhere, by an error or an exception, leaves the old file byte for byte,
// or no file where there was none, and nothing else.
TEST(PasswordFileFormat, FailedWriteLeavesTheOldFile)
{
    constexpr int kInjected = 28;
    const std::string old = PasswordFileFormat::Encode(11, "staré heslo"_cp1250);
    const int operations = OperationsOf([] {
        TempFolder folder;
        static_cast<void>(PasswordFileFormat::Write(folder.File("DB.dat"), 42, "nové"_cp1250));
    });
    ASSERT_EQ(operations, 3); // open, the whole content in one write, commit

    for (const bool existing : {true, false}) {
        for (const bool thrown : {false, true}) {
            for (int at = 1; at <= operations; ++at) {
                SCOPED_TRACE(::testing::Message() << "existing " << existing << ", thrown "
                                                  << thrown << ", operation " << at);
                TempFolder folder;
                if (existing)
                    folder.Write("DB.dat", old);
                FaultyFileSystem faulty(at, thrown ? FaultyFileSystem::kThrowBadAlloc : kInjected);
                platform::ScopedFileSystem scope(faulty);

                EXPECT_EQ(PasswordFileFormat::Write(folder.File("DB.dat"), 42, "nové"_cp1250),
                          thrown ? Failure::Unexpected() : SystemFailure(kInjected));
                EXPECT_EQ(FolderEntries(folder), existing ? Names{"DB.dat"} : Names{});
                if (existing) {
                    EXPECT_EQ(folder.Read("DB.dat"), old);
                }
            }
        }
    }
}

// Whatever fails, nothing is decoded from a file that was not read whole.
TEST(PasswordFileFormat, FailedReadGivesItsFailureAndNoPassword)
{
    constexpr int kInjected = 5;
    TempFolder folder;
    const std::string path = folder.File("DB.dat");
    folder.Write("DB.dat", PasswordFileFormat::Encode(-77, "secret"));

    for (const bool thrown : {false, true}) {
        for (int at = 1; at <= 3; ++at) {
            SCOPED_TRACE(::testing::Message() << "thrown " << thrown << ", operation " << at);
            FaultyFileSystem faulty(at, thrown ? FaultyFileSystem::kThrowBadAlloc : kInjected);
            platform::ScopedFileSystem scope(faulty);

            const auto result = PasswordFileFormat::Read(path);
            EXPECT_EQ(result.password, "");
            EXPECT_EQ(result.key, std::nullopt);
            EXPECT_EQ(result.failure, thrown ? Failure::Unexpected() : SystemFailure(kInjected));
        }
    }
}

} // namespace
