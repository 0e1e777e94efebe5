#pragma once

#include "Result.h"

#include <span>
#include <string>
#include <string_view>

namespace platform {
using base::Result;

// The error number of a write refused because it would break the file's structure: EINVAL on
// POSIX, ERROR_INVALID_PARAMETER on Windows.
extern const int kInvalidParameter;

// One key of a section and the text it is to hold, as it goes into the file.
struct ProfileValue
{
    std::string_view key;
    std::string value;
};

// Access to private-profile (INI) files by path; nothing is held open between calls.
class ProfileBackend
{
public:
    virtual ~ProfileBackend() = default;
    // The value, defaultValue when the file, section or key is missing. Never fails.
    virtual std::string ReadString(const std::string& path, std::string_view section,
                                   std::string_view key, std::string_view defaultValue) = 0;
    // Writes the values into the section in their order, creating the file, the section and the
    // keys as needed; every other byte of the file stays. A file it may not write is refused
    // whether or not a value is new, as Windows refuses it. Refused as a whole, before anything
    // is written, when a name or value would break the file's structure.
    virtual Result<> WriteStrings(const std::string& path, std::string_view section,
                                  std::span<const ProfileValue> values) = 0;
};

// Our engine over the files, as dbsetup reads and writes them: reads the whole file, writes it
// whole, once.
class EngineProfile final : public ProfileBackend
{
public:
    std::string ReadString(const std::string& path, std::string_view section, std::string_view key,
                           std::string_view defaultValue) override;
    Result<> WriteStrings(const std::string& path, std::string_view section,
                          std::span<const ProfileValue> values) override;
};

} // namespace platform
