#pragma once

#include "ProfileBackend.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// An INI file by its path, read key by key and written a section's keys at a time through a
// private-profile backend. Texts are code page 1250 bytes.
class IniFile
{
public:
    explicit IniFile(std::string path,
                     platform::ProfileBackend& backend = platform::SystemProfile());
    // refusal: why the file is not read (TRefusedFile), if it is not. Such a file is never
    // touched: every read gives its default, and a write fails with the refusal.
    IniFile(std::string path, std::optional<platform::Failure> refusal,
            platform::ProfileBackend& backend = platform::SystemProfile());

    const std::string& Path() const { return path_; }

    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // Any non-zero integer is on; a word such as True is no integer.
    bool ReadSwitch(std::string_view section, std::string_view key, bool defaultValue) const;

    // Writes the values into section in their order, each exactly as given, as the profile
    // functions write it; a read then trims its outer blanks and one pair of outer quotes, as the
    // companion's reads do. Refused as a whole when a name or value would break the file's
    // structure.
    platform::Result<> WriteTexts(std::string_view section,
                                  std::span<const platform::ProfileValue> values);

    // A value as the file holds it: an integer in decimal, a switch as 1 or 0.
    static std::string IntegerText(std::int32_t value);
    static std::string SwitchText(bool value);

private:
    std::string path_;
    std::optional<platform::Failure> refusal_;
    platform::ProfileBackend* backend_;
};
