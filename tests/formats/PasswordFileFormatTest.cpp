#include "PasswordFileFormat.h"

#include "Cp1250.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <random>

namespace {

using namespace std::string_literals;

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

struct DecodeCase
{
    const char* name;
    std::string file;
    std::string password;
    std::optional<std::int32_t> key;
    bool complete;
};

TEST(PasswordFileFormat, DecodesEveryLayout)
{
    const DecodeCase cases[] = {
        {"header only, equal words: empty password", Words({0x12345678, 0x12345678}), "",
         0x12345678, true},
        {"key 0: the fields hold the plain bytes", Words({0, 3, 'a', 'b', 'c'}), "abc", 0, true},
        // -7 is FFFFFFF9; 'x' + (-7) and 'y' + (-14) wrap below zero.
        {"negative key", Words({0xFFFFFFF9, 0xFFFFFFFB, 0x71, 0x6B}), "xy", -7, true},
        // K*2 = FFFFFFFE and K*3 = 17FFFFFFD: the products pass 2^32.
        {"products pass 2^32", Words({0x7FFFFFFF, 0x80000002, 0x80000040, 0x00000040, 0x80000040}),
         "ABC", INT32_MAX, true},
        {"high bytes and the undefined ones stay unsigned",
         Words({1000, 1008, 1128, 2255, 3129, 4131, 5136, 6144, 7152, 8232}),
         "\x80\xFF\x81\x83\x88\x90\x98\xE8", 1000, true},
        {"length minus key is INT32_MIN: nothing more is read", Words({5, 0x80000005, 'A' + 5}), "",
         5, true},
        {"length one below the key", Words({5, 4, 'A' + 5}), "", 5, true},
        {"bytes after the last field are ignored",
         Words({2, 4, 'a' + 2, 'b' + 4, 'c' + 6}) + "\x01\x02", "ab", 2, true},
        {"cut inside a character field", Words({0, 3, 'a', 'b'}) + "c\0"s, "ab", 0, false},
        {"cut inside the length field", Words({9}) + "\x0B\0"s, "", 9, false},
        {"cut inside the key field", "\x09\0\0"s, "", std::nullopt, false},
        {"empty file", "", "", std::nullopt, false},
        {"upper bits of a decoded word are ignored", Words({0, 1, 0xABCD0041}), "A", 0, true},
        // The length field claims 0x7FFFFFFF characters; the two that are there are decoded.
        {"length far beyond the file", Words({1, 0x80000000, 'a' + 1, 'b' + 2}), "ab", 1, false},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PasswordFileFormat::Decoded decoded = PasswordFileFormat::Decode(c.file);
        EXPECT_EQ(decoded.password, c.password);
        EXPECT_EQ(decoded.key, c.key);
        EXPECT_EQ(decoded.complete, c.complete);
    }
}

TEST(PasswordFileFormat, EncodedBytesDecodeToTheSamePassword)
{
    std::mt19937 random(20240601);
    std::vector<std::int32_t> keys = {0, 1, -1, INT32_MIN, INT32_MAX};
    for (int count = 0; count < 5; ++count)
        keys.push_back(static_cast<std::int32_t>(random()));
    const std::string password = AllBytes() + "heslo";

    for (const std::int32_t key : keys) {
        SCOPED_TRACE(key);
        const std::string bytes = PasswordFileFormat::Encode(key, password);
        EXPECT_EQ(bytes.size(), 8 + 4 * password.size());
        const PasswordFileFormat::Decoded decoded = PasswordFileFormat::Decode(bytes);
        EXPECT_EQ(decoded.password, password);
        EXPECT_EQ(decoded.key, key);
        EXPECT_TRUE(decoded.complete);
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

} // namespace
