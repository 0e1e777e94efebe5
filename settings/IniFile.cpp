#include "IniFile.h"

#include "PrivateProfile.h"

#include <utility>

IniFile::IniFile(std::string path, platform::ProfileBackend& backend)
    : IniFile(std::move(path), std::nullopt, backend)
{
}

IniFile::IniFile(std::string path, std::optional<platform::Failure> refusal,
                 platform::ProfileBackend& backend)
    : path_(std::move(path)), refusal_(refusal), backend_(&backend)
{
}

std::string IniFile::ReadText(std::string_view section, std::string_view key,
                              std::string_view defaultValue) const
{
    if (refusal_)
        return std::string(defaultValue);
    return backend_->ReadString(path_, section, key, defaultValue);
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

platform::Result<> IniFile::WriteTexts(std::string_view section,
                                       std::span<const platform::ProfileValue> values)
{
    if (refusal_)
        return *refusal_;
    return backend_->WriteStrings(path_, section, values);
}

std::string IniFile::IntegerText(std::int32_t value)
{
    return std::to_string(value);
}

std::string IniFile::SwitchText(bool value)
{
    return value ? "1" : "0";
}
