#pragma once

#include "Result.h"
#include "SystemFailure.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

// The plain system calls the POSIX file code shares, with their failures as a Result.
namespace platform::PosixIo {
using base::Failure;
using base::Result;

inline Failure LastError()
{
    return SystemFailure(errno);
}

inline Result<> Checked(int result)
{
    if (result != 0)
        return LastError();
    return {};
}

// Writes all of data at offset, going on after an interruption or a partial write.
Result<> WriteAll(int descriptor, std::span<const std::byte> data, off_t offset);

inline Result<> WriteAll(int descriptor, std::string_view data, off_t offset)
{
    return WriteAll(descriptor, std::as_bytes(std::span(data)), offset);
}

// Reads the whole file from its start; TooLarge past limit bytes.
Result<std::string> ReadAll(int descriptor, std::uint64_t limit);

// The folder that holds path: its parent, or "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// The file a path leads to, symbolic links at its end followed, as a write must find it so that
// replacing the file keeps the link; a link that points nowhere yet gives the path where the
// file will be created.
Result<std::filesystem::path> FollowLinks(std::filesystem::path path);

// Makes a new name or a removal in the folder of path durable. A folder we may write but not
// read cannot be opened for this, and some file systems cannot sync folders at all (EINVAL); the
// change is made either way.
Result<> SyncFolder(const std::filesystem::path& path);

// Whether a file of size bytes may be written at all under this process's file size limit
// (EFBIG), and for a file that grows from oldSize, whether the file system has the room
// (ENOSPC): reserved at once where the file system can reserve it, else checked against its free
// space. A write that passes does not stop half-way for want of space.
Result<> ReserveRoom(int descriptor, std::uint64_t oldSize, std::uint64_t size);

// A new, empty file of an unpredictable name, between prefix and suffix, in folder, for this user
// alone (mode 0600): its path.
Result<std::filesystem::path> CreateUniqueFile(const std::filesystem::path& folder,
                                               const std::string& prefix, const std::string& suffix,
                                               int& descriptor);

} // namespace platform::PosixIo
