#include "PasswordFile.h"

#include "FileReading.h"

namespace SettingsForm {

platform::Result<PasswordFileFormat::Decoded> ReadPasswordFile(const std::string& path)
{
    const platform::Result<std::string> bytes = storage::ReadFile(path);
    if (!bytes) {
        if (storage::Probe(path) == platform::PathKind::Missing)
            return PasswordFileFormat::Decoded{};
        return bytes.error();
    }
    return PasswordFileFormat::Decode(*bytes);
}

std::int32_t PasswordKey(const PasswordFileFormat::Decoded& read)
{
    return read.password.empty() || !read.key ? DefaultPasswordKey : *read.key;
}

} // namespace SettingsForm
