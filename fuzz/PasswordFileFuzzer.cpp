// Random bytes as a password file. The decoder must stop at the end of the data, never return more
// characters than the length field says, and say the file was cut short exactly when the data is
// shorter than the header says. Whatever is written must read back unchanged.

#include "PasswordFileFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kWord = 4;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

std::uint32_t WordAt(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void CheckDecoding(const std::uint8_t* bytes, std::size_t size)
{
    const PasswordFileFormat::Decoded result =
        PasswordFileFormat::Decode(std::string_view(reinterpret_cast<const char*>(bytes), size));
    Require(result.key.has_value() == (size >= kWord));
    if (size < 2 * kWord) {
        Require(result.password.empty());
        Require(!result.complete);
        return;
    }
    const std::uint32_t key = WordAt(bytes);
    const auto claimed = static_cast<std::int32_t>(WordAt(bytes + kWord) - key);
    const std::size_t count = claimed > 0 ? static_cast<std::size_t>(claimed) : 0;
    const std::size_t present = (size - 2 * kWord) / kWord;
    Require(result.key == static_cast<std::int32_t>(key));
    Require(result.password.size() == std::min(count, present));
    Require(result.complete == (present >= count));
}

void CheckRoundTrip(const std::uint8_t* bytes, std::size_t size)
{
    if (size < kWord)
        return;
    std::int32_t key;
    std::memcpy(&key, bytes, kWord);
    const std::string password(reinterpret_cast<const char*>(bytes) + kWord, size - kWord);

    const std::string file = PasswordFileFormat::Encode(key, password);
    Require(file.size() == 2 * kWord + kWord * password.size());
    const std::optional<PasswordFileFormat::Decoded> result = PasswordFileFormat::Decode(file);
    Require(result->complete);
    Require(result->key == key);
    Require(result->password == password);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    CheckDecoding(bytes, size);
    CheckRoundTrip(bytes, size);
    return 0;
}
