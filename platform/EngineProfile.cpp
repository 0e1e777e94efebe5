#include "PrivateProfile.h"
#include "ProfileBackend.h"

#include <memory>

namespace platform {

std::string EngineProfile::ReadString(const std::string& path, std::string_view section,
                                      std::string_view key, std::string_view defaultValue)
{
    std::string content;
    if (ReadWholeFile(path, content))
        return std::string(defaultValue);
    return PrivateProfile::Read(content, section, key).value_or(std::string(defaultValue));
}

std::optional<Failure> EngineProfile::WriteString(const std::string& path, std::string_view section,
                                                  std::string_view key, std::string_view value)
{
    if (!PrivateProfile::IsWritable(section, key, value))
        return Failure::System(kInvalidParameter);
    std::string content;
    if (std::optional<Failure> failure = ReadWholeFile(path, content)) {
        // Only a missing file counts as empty; writing over one we could not read would lose
        // what it holds.
        if (Files().Probe(path) != PathKind::Missing)
            return failure;
        content.clear();
    }
    const std::string updated = PrivateProfile::Write(content, section, key, value);
    if (updated != content)
        return WriteWholeFile(path, updated);
    // Nothing to change, yet a file we may not write is refused all the same, as Windows refuses
    // it: a read-only file is reported whether or not the value is new. The replacement is
    // dropped uncommitted and leaves nothing behind.
    std::unique_ptr<ReplacementFile> unused;
    return Files().OpenReplacement(path, unused);
}

} // namespace platform
