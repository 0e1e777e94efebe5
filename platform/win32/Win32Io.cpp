#include "Win32Io.h"

#include "FileSystem.h"

#include <algorithm>
#include <array>

namespace platform::Win32Io {
namespace {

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
    if (Result<> rewound = Rewind(handle); !rewound)
        return rewound.error();
    std::string content;
    // Growing the text chunk by chunk costs more than the reading itself on large files.
    LARGE_INTEGER size = {};
    if (::GetFileSizeEx(handle, &size) && size.QuadPart > 0 &&
        static_cast<std::uint64_t>(size.QuadPart) <= limit)
        content.reserve(static_cast<std::size_t>(size.QuadPart));
    std::array<char, 65536> chunk;
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(handle, chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr))
            return LastWin32Error();
        if (count == 0)
            return content;
        if (content.size() + count > limit)
            return Failure::WithSystemNumber(Failure::Reason::TooLarge, ERROR_FILE_TOO_LARGE);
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

Result<> RoomFor(const std::string& path, std::uint64_t oldSize, std::uint64_t size)
{
    if (size <= oldSize)
        return {};
    const std::size_t delimiter = path.find_last_of("\\/:");
    std::string folder = delimiter == std::string::npos ? "." : path.substr(0, delimiter + 1);
    ULARGE_INTEGER free = {};
    if (!::GetDiskFreeSpaceExA(folder.c_str(), &free, nullptr, nullptr))
        return LastWin32Error();
    // With a margin for the clusters the file system itself needs for the file.
    const std::uint64_t growth = size - oldSize;
    if (free.QuadPart < growth + growth / 64 + 65536)
        return Failure::System(ERROR_DISK_FULL);
    return {};
}

} // namespace platform::Win32Io
