#pragma once

#include "FileSystem.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The error number of a write refused because it would break the file's structure: EINVAL on
// POSIX, ERROR_INVALID_PARAMETER on Windows.
extern const int kInvalidParameter;

// Access to private-profile (INI) files by path; nothing is held open between calls.
class ProfileBackend
{
public:
    virtual ~ProfileBackend() = default;
    // The value, defaultValue when the file, section or key is missing. Never fails.
    virtual std::string ReadString(const std::string& path, std::string_view section,
                                   std::string_view key, std::string_view defaultValue) = 0;
    // Creates the file, section and key as needed; why, when it was refused.
    [[nodiscard]] virtual std::optional<Failure> WriteString(const std::string& path,
                                                             std::string_view section,
                                                             std::string_view key,
                                                             std::string_view value) = 0;
};

// Our engine over the current FileSystem: reads the whole file, writes it whole.
class EngineProfile final : public ProfileBackend
{
public:
    std::string ReadString(const std::string& path, std::string_view section, std::string_view key,
                           std::string_view defaultValue) override;
    [[nodiscard]] std::optional<Failure> WriteString(const std::string& path,
                                                     std::string_view section, std::string_view key,
                                                     std::string_view value) override;
};

// The backend dbsetup uses: the Windows profile functions on Windows, our engine elsewhere.
ProfileBackend& SystemProfile();

} // namespace platform
