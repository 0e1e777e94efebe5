#include "settings/PasswordFileFormat.h"

#include <array>
#include <span>

namespace PasswordFileFormat {
namespace {

using platform::OsError;

constexpr std::size_t kWordSize = 4;

void AppendWord(std::string& bytes, std::uint32_t word)
{
    for (std::size_t index = 0; index < kWordSize; ++index)
        bytes.push_back(static_cast<char>((word >> (8 * index)) & 0xFF));
}

OsError ReadWord(platform::InputFile& file, std::uint32_t& word)
{
    std::array<std::byte, kWordSize> bytes;
    if (OsError error = file.Read(bytes))
        return error;
    word = 0;
    for (std::size_t index = 0; index < kWordSize; ++index)
        word |= std::to_integer<std::uint32_t>(bytes[index]) << (8 * index);
    return platform::kNoError;
}

// Decodes into result as far as the file allows. The length field may claim far more characters
// than the file holds, so nothing is reserved from it.
OsError Decode(platform::InputFile& file, ReadResult& result)
{
    std::uint32_t key = 0;
    if (OsError error = ReadWord(file, key))
        return error;
    result.key = static_cast<std::int32_t>(key);

    std::uint32_t length = 0;
    if (OsError error = ReadWord(file, length))
        return error;
    const std::uint32_t count = length - key;
    if (static_cast<std::int32_t>(count) <= 0)
        return platform::kNoError;

    for (std::uint32_t index = 1; index <= count; ++index) {
        std::uint32_t word = 0;
        if (OsError error = ReadWord(file, word))
            return error;
        result.password.push_back(static_cast<char>((word - key * index) & 0xFF));
    }
    return platform::kNoError;
}

} // namespace

ReadResult Read(const std::string& path)
{
    ReadResult result;
    try {
        platform::FileSystem& files = platform::Files();
        const platform::PathKind kind = files.Probe(path);
        if (kind == platform::PathKind::Missing || kind == platform::PathKind::Directory)
            return result;

        std::unique_ptr<platform::InputFile> file;
        OsError error = files.OpenInput(path, file);
        if (error == platform::kNoError)
            error = Decode(*file, result);
        // After a failed read the file is only closed, by its destructor.
        if (error == platform::kNoError)
            error = file->Close();
        if (error != platform::kNoError)
            result.failure = error;
    } catch (...) {
        result.failure = platform::kNoError;
    }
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

std::optional<OsError> Write(const std::string& path, std::int32_t key, std::string_view password)
{
    try {
        const std::string bytes = Encode(key, password);
        std::unique_ptr<platform::ReplacementFile> file;
        if (OsError error = platform::Files().OpenReplacement(path, file))
            return error;
        // One word per write, as the file is defined in words.
        const auto words = std::as_bytes(std::span(bytes));
        for (std::size_t offset = 0; offset < words.size(); offset += kWordSize)
            if (OsError error = file->Write(words.subspan(offset, kWordSize)))
                return error;
        if (OsError error = file->Commit())
            return error;
        return std::nullopt;
    } catch (...) {
        return platform::kNoError;
    }
}

} // namespace PasswordFileFormat
