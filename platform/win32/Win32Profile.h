#pragma once

#include "ProfileBackend.h"

namespace platform {

// The Windows profile functions themselves, through which the companion reads the same files.
class Win32Profile final : public ProfileBackend
{
public:
    std::string ReadString(const std::string& path, std::string_view section, std::string_view key,
                           std::string_view defaultValue) override;
    [[nodiscard]] std::optional<Failure> WriteString(const std::string& path,
                                                     std::string_view section, std::string_view key,
                                                     std::string_view value) override;
};

} // namespace platform
