#include "PasswordFile.h"

#include "FileSystem.h"

namespace SettingsForm {

std::int32_t PasswordKey = 0;

platform::Result<PasswordFileFormat::Decoded> ReadPasswordFile(const std::string& path)
{
    const platform::Result<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes) {
        if (platform::Files().Probe(path) == platform::PathKind::Missing)
            return PasswordFileFormat::Decoded{};
        return bytes.error();
    }
    PasswordFileFormat::Decoded decoded = PasswordFileFormat::Decode(*bytes);
    if (decoded.key)
        PasswordKey = *decoded.key;
    return decoded;
}

platform::Result<> WritePasswordFile(const std::string& path, std::int32_t key,
                                     const std::string& password)
{
    return platform::WriteWholeFile(path, PasswordFileFormat::Encode(key, password));
}

} // namespace SettingsForm
