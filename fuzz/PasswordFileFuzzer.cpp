// Random bytes as a password file. The file is read once, whole; the decoder must stop at the end
// of the data, never return more characters than the length field says, and say the file was cut
// short exactly when the data is shorter than the header says. Whatever is written must read back
// unchanged.

#include "MemoryFileSystem.h"
#include "PasswordFile.h"
#include "PasswordFileFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const std::string kPath = "DB.dat";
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
    MemoryFileSystem files;
    const platform::ScopedFileSystem scope(files);
    files.files[kPath] = std::string(reinterpret_cast<const char*>(bytes), size);
    const platform::Result<PasswordFileFormat::Decoded> read =
        SettingsForm::ReadPasswordFile(kPath);
    Require(read.has_value());
    const PasswordFileFormat::Decoded& result = *read;

    Require(files.reads == 1);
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

    MemoryFileSystem files;
    const platform::ScopedFileSystem scope(files);
    Require(SettingsForm::WritePasswordFile(kPath, key, password).has_value());
    Require(files.files.at(kPath).size() == 2 * kWord + kWord * password.size());
    const platform::Result<PasswordFileFormat::Decoded> result =
        SettingsForm::ReadPasswordFile(kPath);
    Require(result && result->complete);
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
