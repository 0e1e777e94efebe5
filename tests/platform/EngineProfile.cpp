#include "FileReading.h"
#include "FileTransaction.h"
#include "PrivateProfile.h"
#include "ProfileBackend.h"
#include "SystemFailure.h"

#include <cerrno>

namespace platform {
using base::Result;

const int kInvalidParameter = EINVAL;

std::string EngineProfile::ReadString(const std::string& path, std::string_view section,
                                      std::string_view key, std::string_view defaultValue)
{
    const Result<std::string> content = storage::ReadFile(path);
    if (!content)
        return std::string(defaultValue);
    return PrivateProfile::Read(*content, section, key).value_or(std::string(defaultValue));
}

Result<> EngineProfile::WriteStrings(const std::string& path, std::string_view section,
                                     std::span<const ProfileValue> values)
{
    for (const ProfileValue& value : values)
        if (!PrivateProfile::IsWritable(section, value.key, value.value))
            return SystemFailure(kInvalidParameter);
    std::string content;
    if (Result<std::string> read = storage::ReadFile(path)) {
        content = std::move(*read);
    } else if (storage::Probe(path) != PathKind::Missing) {
        // Only a missing file counts as empty; writing over one we could not read would lose
        // what it holds.
        return read.error();
    }
    for (const ProfileValue& value : values)
        content = PrivateProfile::Write(content, section, value.key, value.value);
    // A file whose content does not change is not written, yet one we may not write is refused
    // all the same, as Windows refuses it.
    return storage::WriteFile(path, content);
}

} // namespace platform
