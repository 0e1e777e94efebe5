#include "win32/Win32Profile.h"

#include "PrivateProfile.h"

#include <array>
#include <windows.h>

namespace platform {

const int kInvalidParameter = ERROR_INVALID_PARAMETER;

std::string Win32Profile::ReadString(const std::string& path, std::string_view section,
                                     std::string_view key, std::string_view defaultValue)
{
    std::array<char, PrivateProfile::kMaxValueLength + 1> buffer{};
    const DWORD length = GetPrivateProfileStringA(
        std::string(section).c_str(), std::string(key).c_str(), std::string(defaultValue).c_str(),
        buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
    return std::string(buffer.data(), length);
}

std::optional<Failure> Win32Profile::WriteString(const std::string& path, std::string_view section,
                                                 std::string_view key, std::string_view value)
{
    // The system would write these raw and break the file's structure.
    if (!PrivateProfile::IsWritable(section, key, value))
        return Failure::System(kInvalidParameter);
    // A read-only file is refused as Windows refuses it, to administrators too, and as our
    // engine refuses it even for an unchanged value; Wine run as root would write it.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Failure::System(ERROR_ACCESS_DENIED);
    if (WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                   std::string(value).c_str(), path.c_str()) != 0)
        return std::nullopt;
    // A refusal must never read as success, even if the system left no error number.
    const DWORD error = GetLastError();
    return Failure::System(error != ERROR_SUCCESS ? static_cast<int>(error) : ERROR_WRITE_FAULT);
}

ProfileBackend& SystemProfile()
{
    static Win32Profile profile;
    return profile;
}

} // namespace platform
