#pragma once

#include "Result.h"

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

// The plain system calls the POSIX file code shares, with their failures as a Result.
namespace platform::PosixIo {

inline Failure LastError()
{
    return Failure::System(errno);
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

// Everything up to and including the last slash; empty for a name in the current directory.
std::string DirectoryOf(const std::string& path);
std::string NameOf(const std::string& path);
// The folder that holds path: its directory part, or "." for a bare name.
std::string FolderOf(const std::string& path);

// The file a path leads to, symbolic links followed, as a write must find it so that replacing
// the file keeps the link; a link that points nowhere yet gives the path where the file will be
// created.
Result<std::string> FollowLinks(std::string path);

// Makes a new name or a removal in the folder of path durable. A folder we may write but not
// read cannot be opened for this, and some file systems cannot sync folders at all (EINVAL); the
// change is made either way.
Result<> SyncFolder(const std::string& path);

// Whether a file of size bytes may be written at all under this process's file size limit
// (EFBIG), and for a file that grows from oldSize, whether the file system has the room
// (ENOSPC): reserved at once where the file system can reserve it, else checked against its free
// space. A write that passes does not stop half-way for want of space.
Result<> ReserveRoom(int descriptor, std::uint64_t oldSize, std::uint64_t size);

} // namespace platform::PosixIo
