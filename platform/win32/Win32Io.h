#pragma once

#include "Result.h"
#include "win32/Win32Wide.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <windows.h>

// The plain system calls the Win32 file code shares, with their failures as a Result.
namespace platform::Win32Io {

// Other programs, the companion among them, may read and write a file while we have it open.
inline constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Writes all of data at the handle's position.
Result<> WriteAll(HANDLE handle, std::span<const std::byte> data);

// The whole file from its start; TooLarge past limit bytes.
Result<std::string> ReadAll(HANDLE handle, std::uint64_t limit);

// Makes content the whole file: written from its start, the file cut to its length, flushed.
Result<> Overwrite(HANDLE handle, std::string_view content);

// Whether the volume of path has the room for a file that grows from oldSize to size: refused
// with ERROR_DISK_FULL before anything is written, so that a write does not stop half-way.
Result<> RoomFor(const std::string& path, std::uint64_t oldSize, std::uint64_t size);

} // namespace platform::Win32Io
