#include "Win32Io.h"

#include "FileSystem.h"
#include "SystemFailure.h"

#include <algorithm>
#include <array>

namespace platform::Win32Io {
using base::Failure;
using base::Result;

namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kLongPrefix = LR"(\\?\)";
constexpr std::wstring_view kLongUncPrefix = LR"(\\?\UNC\)";
constexpr std::wstring_view kDevicePrefix = LR"(\\.\)";

// The largest piece one ReadFile or WriteFile call takes.
DWORD Piece(std::size_t size)
{
    return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
}

Result<> Rewind(HANDLE handle)
{
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN))
        return LastWin32Error();
    return {};
}

} // namespace

Result<std::wstring> LongPath(const fs::path& path)
{
    const std::wstring& given = path.native();
    if (given.starts_with(kLongPrefix) || given.starts_with(kDevicePrefix))
        return given;
    Result<std::wstring> full = FullPath(given);
    if (!full)
        return full.error();
    // "NUL" or "C:\x\COM1" are made "\\.\NUL" and "\\.\COM1": devices, not files.
    if (full->starts_with(kLongPrefix) || full->starts_with(kDevicePrefix))
        return full;
    if (full->starts_with(LR"(\\)"))
        return std::wstring(kLongUncPrefix) + full->substr(2);
    return std::wstring(kLongPrefix) + *full;
}

fs::path ShortForm(std::wstring path)
{
    if (path.starts_with(kLongUncPrefix))
        return LR"(\\)" + path.substr(kLongUncPrefix.size());
    // A volume without a drive letter ("\\?\Volume{...}\") has no other form.
    if (path.starts_with(kLongPrefix) && path.size() >= kLongPrefix.size() + 2 &&
        path[kLongPrefix.size() + 1] == L':')
        return path.substr(kLongPrefix.size());
    return path;
}

fs::path FolderOf(const fs::path& path)
{
    return path.has_parent_path() ? path.parent_path() : fs::path(L".");
}

Result<> Handle::Close()
{
    if (handle_ == INVALID_HANDLE_VALUE)
        return {};
    if (!::CloseHandle(Release()))
        return LastWin32Error();
    return {};
}

Result<Handle> Create(const std::wstring& longPath, DWORD access, DWORD sharing, DWORD disposition,
                      DWORD flags)
{
    const HANDLE handle =
        ::CreateFileW(longPath.c_str(), access, sharing, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastWin32Error();
    return Handle(handle);
}

Result<> WriteAll(HANDLE handle, std::span<const std::byte> data)
{
    while (!data.empty()) {
        DWORD count = 0;
        if (!::WriteFile(handle, data.data(), Piece(data.size()), &count, nullptr))
            return LastWin32Error();
        if (count == 0)
            return Failure::ShortWrite();
        data = data.subspan(count);
    }
    return {};
}

Result<std::string> ReadAll(HANDLE handle, std::uint64_t limit)
{
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(handle, &size))
        return LastWin32Error();
    if (static_cast<std::uint64_t>(size.QuadPart) > limit)
        return TooLarge();
    if (Result<> rewound = Rewind(handle); !rewound)
        return rewound.error();
    std::string content;
    // Growing the text chunk by chunk costs more than the reading itself on large files.
    content.reserve(static_cast<std::size_t>(size.QuadPart));
    std::array<char, 65536> chunk;
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(handle, chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr))
            return LastWin32Error();
        if (count == 0)
            return content;
        if (content.size() + count > limit)
            return TooLarge();
        content.append(chunk.data(), count);
    }
}

Result<> Overwrite(HANDLE handle, std::string_view content)
{
    Result<> written = Rewind(handle);
    if (written)
        written = WriteAll(handle, std::as_bytes(std::span(content)));
    if (written && !::SetEndOfFile(handle))
        written = LastWin32Error();
    if (written && !::FlushFileBuffers(handle))
        written = LastWin32Error();
    return written;
}

Result<> RoomFor(const std::wstring& folder, std::uint64_t growth)
{
    if (growth == 0)
        return {};
    // A folder of a share is named with its final backslash.
    const std::wstring directory = folder.ends_with(L'\\') ? folder : folder + L'\\';
    ULARGE_INTEGER available = {};
    if (!::GetDiskFreeSpaceExW(directory.c_str(), &available, nullptr, nullptr))
        return LastWin32Error();
    // With a margin for the clusters the file system itself needs for the file.
    if (available.QuadPart < growth + growth / 64 + 65536)
        return SystemFailure(ERROR_DISK_FULL);
    return {};
}

Result<BY_HANDLE_FILE_INFORMATION> InformationOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!::GetFileInformationByHandle(handle, &information))
        return LastWin32Error();
    return information;
}

Result<> RemoveWhenClosed(HANDLE handle, bool remove)
{
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    if (!::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition))
        return LastWin32Error();
    return {};
}

} // namespace platform::Win32Io
