#include "Win32Profile.h"

#include "PrivateProfile.h"
#include "SystemFailure.h"

#include <array>
#include <windows.h>

namespace platform {
using base::Result;

const int kInvalidParameter = ERROR_INVALID_PARAMETER;

namespace {

Result<> WriteOne(const std::string& path, std::string_view section, const ProfileValue& value)
{
    if (WritePrivateProfileStringA(std::string(section).c_str(), std::string(value.key).c_str(),
                                   value.value.c_str(), path.c_str()) != 0)
        return {};
    // A refusal must never read as success, even if the system left no error number.
    const DWORD error = GetLastError();
    return SystemFailure(error != ERROR_SUCCESS ? static_cast<int>(error) : ERROR_WRITE_FAULT);
}

// Writes the values one by one; the first refusal ends the writing.
Result<> WriteEach(const std::string& path, std::string_view section,
                   std::span<const ProfileValue> values)
{
    for (const ProfileValue& value : values)
        if (Result<> written = WriteOne(path, section, value); !written)
            return written;
    return {};
}

} // namespace

std::string Win32Profile::ReadString(const std::string& path, std::string_view section,
                                     std::string_view key, std::string_view defaultValue)
{
    std::array<char, PrivateProfile::kMaxValueLength + 1> buffer{};
    const DWORD length = GetPrivateProfileStringA(
        std::string(section).c_str(), std::string(key).c_str(), std::string(defaultValue).c_str(),
        buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
    return std::string(buffer.data(), length);
}

Result<> Win32Profile::WriteStrings(const std::string& path, std::string_view section,
                                    std::span<const ProfileValue> values)
{
    // The system would write these raw and break the file's structure.
    for (const ProfileValue& value : values)
        if (!PrivateProfile::IsWritable(section, value.key, value.value))
            return SystemFailure(kInvalidParameter);
    // A read-only file is refused as Windows refuses it, to administrators too; Wine run as root
    // would write it.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return SystemFailure(ERROR_ACCESS_DENIED);
    return WriteEach(path, section, values);
}

} // namespace platform
