// Random INI file bytes, in the code page or in UTF-16, then random reads and writes through our
// private-profile engine, as the settings use it. A write must change exactly the key it names:
// that key reads back what was written (or, when it read so already, the file stays as it was),
// every other key read so far reads as before, and every other character of the file stays as it
// was, in UTF-16 every other code unit. A name or value that would change the file's structure
// is never written.

#include "CodePage1250.h"
#include "IniFile.h"
#include "PrivateProfile.h"

#include <algorithm>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <vector>

namespace {

// The byte-order mark of UTF-16 little-endian, with which a file is read and written in UTF-16.
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

std::string_view Trim(std::string_view text, std::string_view blanks)
{
    const auto begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// Requested names match after trimming their spaces, in any letter case of the code page.
bool SameName(std::string_view a, std::string_view b)
{
    return CodePage1250::ToUpper(std::string(Trim(a, " "))) ==
           CodePage1250::ToUpper(std::string(Trim(b, " ")));
}

// What a read gives back for a written value: the file's blanks around it trimmed, one pair of
// matching quotes removed, cut to the length Windows reads.
std::string ReadBack(std::string_view written)
{
    std::string_view value = Trim(written, " \t\v");
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, PrivateProfile::kMaxValueLength));
}

// The file's structure as a text in UTF-16: each byte as the character the code page makes of
// it, but 7F as one it cannot hold; now and then an odd last byte, which is no character.
std::string AsUtf16(std::string_view bytes, bool oddLastByte)
{
    std::string text(kUtf16Mark);
    for (const char byte : bytes) {
        const char16_t unit =
            byte == '\x7F' ? u'中' : CodePage1250::ToUnicode(static_cast<unsigned char>(byte));
        text += static_cast<char>(unit & 0xFF);
        text += static_cast<char>(unit >> 8);
    }
    if (oddLastByte)
        text += '\r';
    return text;
}

// The characters of a file as the engine reads them: the code units after the mark of a file in
// UTF-16, else its bytes.
std::u16string Characters(std::string_view content)
{
    std::u16string characters;
    if (content.starts_with(kUtf16Mark)) {
        for (std::size_t i = kUtf16Mark.size(); i + 1 < content.size(); i += 2)
            characters += static_cast<char16_t>(static_cast<unsigned char>(content[i]) |
                                                static_cast<unsigned char>(content[i + 1]) << 8);
    } else {
        for (const char byte : content)
            characters += static_cast<char16_t>(static_cast<unsigned char>(byte));
    }
    return characters;
}

// A write changes one run of the file's characters: within the value part of one line, or new
// lines put in between two. Every character before and after the run stays, and a file in UTF-16
// keeps its mark, its encoding and its odd last byte.
void RequireOneRunChanged(std::string_view before, std::string_view after)
{
    const bool utf16 = before.starts_with(kUtf16Mark);
    Require(after.starts_with(kUtf16Mark) == utf16);
    if (utf16) {
        Require(after.size() % 2 == before.size() % 2);
        Require(before.size() % 2 == 0 || after.back() == before.back());
    }
    const std::u16string old = Characters(before);
    const std::u16string now = Characters(after);
    const std::size_t prefix = static_cast<std::size_t>(
        std::mismatch(old.begin(), old.end(), now.begin(), now.end()).first - old.begin());
    std::size_t suffix = 0;
    while (prefix + suffix < old.size() && prefix + suffix < now.size() &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const std::u16string_view replaced =
        std::u16string_view(old).substr(prefix, old.size() - prefix - suffix);
    Require(replaced.find_first_of(u"\r\n") == std::u16string_view::npos);
}

struct Name
{
    std::string section;
    std::string key;
};

std::string ConsumeValue(FuzzedDataProvider& data)
{
    // Now and then a value longer than a read returns.
    if (data.ConsumeIntegralInRange(0, 15) == 0)
        return std::string(PrivateProfile::kMaxValueLength - 2 + data.ConsumeIntegralInRange(0, 4),
                           data.ConsumeIntegral<char>());
    return data.ConsumeRandomLengthString(64);
}

// Several keys written into one section at once end as the same keys written one by one.
void WriteSeveral(IniFile& file, const std::string& section, FuzzedDataProvider& data)
{
    std::vector<std::string> keys;
    std::vector<TIniValue> values;
    const int count = data.ConsumeIntegralInRange(2, 5);
    for (int i = 0; i < count; ++i)
        keys.push_back(data.ConsumeRandomLengthString(8));
    for (const std::string& key : keys)
        values.push_back({key, ConsumeValue(data)});
    if (!IniFile::CanWrite(section, values))
        return;
    std::string oneByOne = file.Content();
    for (const TIniValue& value : values)
        if (std::optional<std::string> written =
                PrivateProfile::WriteUnlessRead(oneByOne, section, value.key, value.value))
            oneByOne = std::move(*written);
    file.WriteTexts(section, values);
    Require(file.Content() == oneByOne);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    std::string content;
    if (data.ConsumeBool()) {
        content = data.ConsumeRandomLengthString(4096);
        if (data.ConsumeBool())
            content = AsUtf16(content, data.ConsumeBool());
    }
    IniFile file(std::move(content));

    std::vector<Name> names;
    for (int operation = 0; operation < 32 && data.remaining_bytes() > 0; ++operation) {
        Name name{data.ConsumeRandomLengthString(24), data.ConsumeRandomLengthString(24)};
        if (names.size() < 24)
            names.push_back(name);
        if (data.ConsumeBool()) {
            const std::string value = file.ReadText(name.section, name.key, "\x01");
            Require(value.size() <= PrivateProfile::kMaxValueLength);
            continue;
        }

        if (data.ConsumeIntegralInRange(0, 3) == 0) {
            WriteSeveral(file, name.section, data);
            continue;
        }
        const std::string value = ConsumeValue(data);
        const TIniValue written[] = {{name.key, value}};
        const bool writable = IniFile::CanWrite(name.section, written);
        Require(writable == PrivateProfile::IsWritable(name.section, name.key, value));
        if (!writable)
            continue;
        const std::string before = file.Content();
        std::vector<std::optional<std::string>> readsBefore;
        for (const Name& other : names)
            readsBefore.push_back(PrivateProfile::Read(before, other.section, other.key));

        file.WriteTexts(name.section, written);
        const std::string& after = file.Content();
        RequireOneRunChanged(before, after);
        if (PrivateProfile::Read(before, name.section, name.key) == value)
            Require(after == before);
        else
            Require(PrivateProfile::Read(after, name.section, name.key) == ReadBack(value));
        for (std::size_t i = 0; i < names.size(); ++i) {
            const Name& other = names[i];
            if (SameName(other.section, name.section) && SameName(other.key, name.key))
                continue;
            Require(PrivateProfile::Read(after, other.section, other.key) == readsBefore[i]);
        }
    }
    return 0;
}
