#include "PasswordFileFormat.h"

#include <algorithm>

namespace PasswordFileFormat {
namespace {

constexpr std::size_t kWordSize = 4;

void AppendWord(std::string& bytes, std::uint32_t word)
{
    for (std::size_t index = 0; index < kWordSize; ++index)
        bytes.push_back(static_cast<char>((word >> (8 * index)) & 0xFF));
}

std::uint32_t WordAt(std::string_view bytes, std::size_t index)
{
    std::uint32_t word = 0;
    for (std::size_t byte = 0; byte < kWordSize; ++byte)
        word |=
            static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index * kWordSize + byte]))
            << (8 * byte);
    return word;
}

} // namespace

Decoded Decode(std::string_view bytes)
{
    Decoded result;
    const std::size_t words = bytes.size() / kWordSize;
    if (words < 1) {
        result.complete = false;
        return result;
    }
    const std::uint32_t key = WordAt(bytes, 0);
    result.key = static_cast<std::int32_t>(key);
    if (words < 2) {
        result.complete = false;
        return result;
    }
    const std::uint32_t count = WordAt(bytes, 1) - key;
    if (static_cast<std::int32_t>(count) <= 0)
        return result;

    // Only what is there is decoded: the count may claim far more characters than the file has.
    const std::size_t present = std::min<std::size_t>(count, words - 2);
    result.password.reserve(present);
    for (std::uint32_t index = 1; index <= present; ++index)
        result.password.push_back(
            static_cast<char>((WordAt(bytes, 1 + index) - key * index) & 0xFF));
    result.complete = present == count;
    return result;
}

std::string Encode(std::int32_t key, std::string_view password)
{
    const auto scramble = static_cast<std::uint32_t>(key);
    std::string bytes;
    bytes.reserve(kWordSize * (2 + password.size()));
    AppendWord(bytes, scramble);
    AppendWord(bytes, static_cast<std::uint32_t>(password.size()) + scramble);
    std::uint32_t index = 0;
    for (const char character : password) {
        ++index;
        AppendWord(bytes, static_cast<unsigned char>(character) + scramble * index);
    }
    return bytes;
}

} // namespace PasswordFileFormat
