#include "PrivateProfile.h"
#include "ProfileBackend.h"

namespace platform {

std::string EngineProfile::ReadString(const std::string& path, std::string_view section,
                                      std::string_view key, std::string_view defaultValue)
{
    const Result<std::string> content = ReadWholeFile(path);
    if (!content)
        return std::string(defaultValue);
    return PrivateProfile::Read(*content, section, key).value_or(std::string(defaultValue));
}

Result<> EngineProfile::WriteStrings(const std::string& path, std::string_view section,
                                     std::span<const ProfileValue> values)
{
    for (const ProfileValue& value : values)
        if (!PrivateProfile::IsWritable(section, value.key, value.value))
            return Failure::System(kInvalidParameter);
    std::string content;
    if (Result<std::string> read = ReadWholeFile(path)) {
        content = std::move(*read);
    } else if (Files().Probe(path) != PathKind::Missing) {
        // Only a missing file counts as empty; writing over one we could not read would lose
        // what it holds.
        return read.error();
    }
    // Each value is written into the text the one before left; the file's text is not copied
    // first, which for a large file would be one more copy of it per save.
    std::string updated;
    const std::string* text = &content;
    for (const ProfileValue& value : values) {
        updated = PrivateProfile::Write(*text, section, value.key, value.value);
        text = &updated;
    }
    if (*text != content)
        return WriteWholeFile(path, *text);
    // Nothing to change, yet a file we may not write is refused all the same: its replacement is
    // opened and dropped unused, which leaves nothing behind.
    if (Result<std::unique_ptr<ReplacementFile>> unused = Files().OpenReplacement(path); !unused)
        return unused.error();
    return {};
}

} // namespace platform
