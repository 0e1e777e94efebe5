#pragma once

#include "ProfileBackend.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// An INI file by its path, read and written key by key through a private-profile backend.
// Texts are code page 1250 bytes.

// A write the system refused, or one that would have broken the file's structure.
class IniWriteError : public std::runtime_error
{
public:
    IniWriteError(std::string path, std::optional<platform::Failure> failure);
    const std::string& Path() const { return path_; }
    // Why the system refused it; nothing when the write was refused for its content.
    const std::optional<platform::Failure>& Failure() const { return failure_; }

private:
    std::string path_;
    std::optional<platform::Failure> failure_;
};

// Decimal with leading blanks and a sign, or hexadecimal after "$" or "0x"/"0X"; nullopt for
// anything else, trailing characters and numbers that do not fit 32 bits included.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

class IniFile
{
public:
    explicit IniFile(std::string path,
                     platform::ProfileBackend& backend = platform::SystemProfile());
    // refusal: why the file was refused for reading (platform::ReadingRefusal), if it was. Such
    // a file is never touched: every read gives its default, and every write throws
    // IniWriteError with the refusal, since it would replace what was never read.
    IniFile(std::string path, std::optional<platform::Failure> refusal,
            platform::ProfileBackend& backend = platform::SystemProfile());

    const std::string& Path() const { return path_; }

    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // Any non-zero integer is on; a word such as True is no integer.
    bool ReadSwitch(std::string_view section, std::string_view key, bool defaultValue) const;

    // Each throws IniWriteError when the write is refused.
    void WriteText(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteSwitch(std::string_view section, std::string_view key, bool value);

private:
    std::string path_;
    std::optional<platform::Failure> refusal_;
    platform::ProfileBackend* backend_;
};
