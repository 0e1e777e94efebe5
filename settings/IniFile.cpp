#include "IniFile.h"

#include "PrivateProfile.h"

#include <algorithm>

std::string_view IniFile::TextOf(std::string_view section) const
{
    if (const auto known = sections_.find(section); known != sections_.end())
        return known->second;
    const std::string_view text =
        PrivateProfile::SectionText(content_, section).value_or(std::string_view(content_));
    sections_.emplace(std::string(section), text);
    return text;
}

std::string IniFile::ReadText(std::string_view section, std::string_view key,
                              std::string_view defaultValue) const
{
    return PrivateProfile::Read(TextOf(section), section, key).value_or(std::string(defaultValue));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const
{
    return PrivateProfile::ParseInteger(ReadText(section, key, "")).value_or(defaultValue);
}

bool IniFile::ReadSwitch(std::string_view section, std::string_view key, bool defaultValue) const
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
    // A key that reads as the value already keeps its form in the file: written as it is, a value
    // stored in quotes or with blanks around it (or one longer than a read gives) would change
    // its meaning, though nobody changed it.
    sections_.clear();
    for (const TIniValue& value : values)
        if (std::optional<std::string> written =
                PrivateProfile::WriteUnlessRead(content_, section, value.key, value.value))
            content_ = std::move(*written);
}

std::string IniFile::IntegerText(std::int32_t value)
{
    return std::to_string(value);
}

std::string IniFile::SwitchText(bool value)
{
    return value ? "1" : "0";
}
