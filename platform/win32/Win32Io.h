#pragma once

#include "Result.h"
#include "win32/Win32Wide.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <windows.h>

// The plain system calls the Win32 file code shares, with their failures as a Result.
namespace platform::Win32Io {
using base::Result;

// Other programs, the companion among them, may read, write, rename and delete a file while we
// have it open.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// path as the W functions take it for any length: made full (from the current folder, "." and
// ".." resolved, "/" made "\"), in the long form "\\?\C:\..." or "\\?\UNC\server\share\...",
// which MAX_PATH does not limit. A device ("NUL", "\\.\COM1") keeps its own form.
Result<std::wstring> LongPath(const std::filesystem::path& path);

// A path the system gave in the long form, as the user knows it: "C:\..." or
// "\\server\share\...".
std::filesystem::path ShortForm(std::wstring path);

// The folder that holds path: its parent, or the current folder for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// A handle that is closed when the object goes.
class Handle
{
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { static_cast<void>(Close()); }
    Handle(Handle&& other) noexcept : handle_(other.Release()) {}
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            static_cast<void>(Close());
            handle_ = other.Release();
        }
        return *this;
    }

    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Release()
    {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    // Whether closing went well: a write the system kept back can fail only here.
    Result<> Close();

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// CreateFileW of a path in its long form, with the system's failure.
Result<Handle> Create(const std::wstring& longPath, DWORD access, DWORD sharing, DWORD disposition,
                      DWORD flags);

// Writes all of data at the handle's position.
Result<> WriteAll(HANDLE handle, std::span<const std::byte> data);

// The whole file from its start; TooLarge past limit bytes, without reading any of it when the
// file is larger already.
Result<std::string> ReadAll(HANDLE handle, std::uint64_t limit);

// Makes content the whole file: written from its start, the file cut to its length, flushed.
Result<> Overwrite(HANDLE handle, std::string_view content);

// Whether the volume of folder (a path in its long form) has the room for a file to grow by
// growth bytes, as this user may use it (a quota included): refused with ERROR_DISK_FULL before
// anything is written, so that a write does not stop half-way.
Result<> RoomFor(const std::wstring& folder, std::uint64_t growth);

// What the system knows of the open file.
Result<BY_HANDLE_FILE_INFORMATION> InformationOf(HANDLE handle);

// Marks the open file for removal, which happens when its last handle closes; remove false takes
// the mark away again.
Result<> RemoveWhenClosed(HANDLE handle, bool remove = true);

} // namespace platform::Win32Io
