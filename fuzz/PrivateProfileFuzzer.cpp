// Random INI file bytes, then random reads and writes through our private-profile engine, as the
// settings use it. A write it accepts must change exactly the key it names: that key reads back
// what was written, and every other key read so far reads as before. A name or value it cannot
// write (one that would change the file's structure) is never written.

#include "CodePage1250.h"
#include "IniFile.h"
#include "PrivateProfile.h"

#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <vector>

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    IniFile file(data.ConsumeBool() ? data.ConsumeRandomLengthString(4096) : std::string());
    // A text in UTF-16 is a matter of its own.
    if (PrivateProfile::IsUtf16(file.Content()))
        return 0;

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
