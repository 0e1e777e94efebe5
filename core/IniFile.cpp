#include "IniFile.h"

#include "PrivateProfile.h"

#include <algorithm>
#include <optional>

std::string_view IniView::TextOf(std::string_view section) const
{
    if (const auto known = sections_.find(section); known != sections_.end())
        return known->second;
    const std::string_view text =
        PrivateProfile::SectionText(content_, section).value_or(std::string_view(content_));
    sections_.emplace(std::string(section), text);
    return text;
}

std::string IniView::ReadText(std::string_view section, std::string_view key,
                              std::string_view defaultValue) const
{
    return PrivateProfile::Read(TextOf(section), section, key).value_or(std::string(defaultValue));
}

std::int32_t IniView::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const
{
    return PrivateProfile::ParseInteger(ReadText(section, key, "")).value_or(defaultValue);
}

bool IniView::ReadSwitch(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::CanWrite(std::string_view section, std::span<const TIniValue> values)
{
    return std::all_of(values.begin(), values.end(), [&](const TIniValue& value) {
        return PrivateProfile::IsWritable(section, value.key, value.value);
    });
}

void IniFile::WriteTexts(std::string_view section, std::span<const TIniValue> values)
{
    content_ = Written(content_, section, values);
    view_ = IniView(content_);
}

namespace {

// A key that reads as the value already keeps its form in the file: written as it is, a value
// stored in quotes or with blanks around it (or one longer than a read gives) would change its
// meaning, though nobody changed it.
void WriteUnlessRead(std::string& content, std::string_view section, const TIniValue& value)
{
    if (std::optional<std::string> written =
            PrivateProfile::WriteUnlessRead(content, section, value.key, value.value))
        content = std::move(*written);
}

} // namespace

std::string IniFile::Written(std::string_view content, std::string_view section,
                             std::span<const TIniValue> values)
{
    const std::optional<std::string_view> found = PrivateProfile::SectionText(content, section);
    if (!found) {
        // The first write adds the section at the file's end; a file in UTF-16 is written key
        // by key.
        std::string written(content);
        if (values.empty())
            return written;
        WriteUnlessRead(written, section, values.front());
        return Written(written, section, values.subspan(1));
    }
    // The section's own lines are written apart, then put in place of the old ones: a write finds
    // in them what it finds in the whole file.
    std::string lines(*found);
    for (const TIniValue& value : values)
        WriteUnlessRead(lines, section, value);
    const std::size_t begin = static_cast<std::size_t>(found->data() - content.data());
    std::string written;
    written.reserve(content.size() - found->size() + lines.size());
    written.append(content.substr(0, begin))
        .append(lines)
        .append(content.substr(begin + found->size()));
    return written;
}

std::string IniFile::IntegerText(std::int32_t value)
{
    return std::to_string(value);
}

std::string IniFile::SwitchText(bool value)
{
    return value ? "1" : "0";
}
