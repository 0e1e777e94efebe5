#pragma once

#include "../ProfileBackend.h"

namespace platform {
using base::Result;

// The Windows profile functions themselves, through which the companion reads the same files.
class Win32Profile final : public ProfileBackend
{
public:
    std::string ReadString(const std::string& path, std::string_view section, std::string_view key,
                           std::string_view defaultValue) override;
    // The functions write key by key, each time the whole file in place.
    Result<> WriteStrings(const std::string& path, std::string_view section,
                          std::span<const ProfileValue> values) override;
};

} // namespace platform
