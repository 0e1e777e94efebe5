#include "PasswordFile.h"

namespace Settings {

PasswordFileFormat::Decoded ReadPasswordFile(const TSettingsFile& file)
{
    if (!file.Exists || file.Refusal)
        return {};
    return PasswordFileFormat::Decode(file.Content);
}

std::int32_t PasswordKey(const PasswordFileFormat::Decoded& read)
{
    return read.password.empty() || !read.key ? DefaultPasswordKey : *read.key;
}

} // namespace Settings
