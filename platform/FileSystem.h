#pragma once

#include "Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Binary file access with the operating system's error numbers. The INI engine and the password
// file go through the current FileSystem, so tests can put one in between that fails on purpose.
namespace platform {

// No settings file comes near this size. A larger file is refused at once, without being read,
// so that a wrong path (a disk image, a log) can neither exhaust memory nor stall the program;
// and no save makes a file larger, so that it stays readable.
inline constexpr std::uint64_t kMaxSettingsFileSize = 64 * 1024 * 1024;

enum class PathKind { Missing, File, Directory, Other };

// A regular file of at most kMaxSettingsFileSize bytes, open for reading. Closing happens in
// Close() or, unchecked, in the destructor.
class InputFile
{
public:
    virtual ~InputFile() = default;
    // Everything from the current position to the end; TooLarge when the file has grown past
    // kMaxSettingsFileSize since it was opened.
    virtual Result<std::string> ReadToEnd() = 0;
    virtual Result<> Close() = 0;
};

// The new content of a file, put in its place only by Commit(). Until then the old file stays
// untouched; a replacement dropped without Commit() leaves nothing behind.
//
// The new content replaces the old file by a rename where that keeps the file what it was: the
// folder lets us create a file, the file has no other hard link, and its owner, permissions,
// access control list, extended attributes and flags can be given to the new content. Otherwise
// the file is written in place, as the Windows profile functions write it, and the in-place
// write is made as safe as the rename: it is refused before its first byte when the file system
// or the file size limit has no room for it, and the old content is kept in a journal until the
// new one is complete and flushed, so that a failed write is undone at once and a killed one at
// the next start (RecoverInterruptedWrites).
class ReplacementFile
{
public:
    virtual ~ReplacementFile() = default;
    // Takes data as the next part of the new content; ShortWrite when the system stored fewer
    // bytes.
    virtual Result<> Write(std::span<const std::byte> data) = 0;
    // Flushes the new content to the disk and puts it in the file's place.
    virtual Result<> Commit() = 0;
};

class FileSystem
{
public:
    virtual ~FileSystem() = default;
    virtual PathKind Probe(const std::string& path) = 0;
    // Refuses what is no regular file (NotARegularFile) and what is larger than
    // kMaxSettingsFileSize (TooLarge) without reading from it, and never waits for a writer.
    virtual Result<std::unique_ptr<InputFile>> OpenInput(const std::string& path) = 0;
    // Refused when the folder is missing, or the target exists and is not a file or is read-only
    // (a file without any write permission counts as read-only, for every user).
    virtual Result<std::unique_ptr<ReplacementFile>> OpenReplacement(const std::string& path) = 0;
};

// The file system every file operation of dbsetup goes through: the system's own unless a test
// has put another one in place.
FileSystem& Files();

// The operating system's file system.
FileSystem& SystemFiles();

// Puts another file system in place for as long as the object lives (tests only).
class ScopedFileSystem
{
public:
    explicit ScopedFileSystem(FileSystem& replacement);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* previous_;
};

// The whole file, read in one bounded read.
Result<std::string> ReadWholeFile(const std::string& path);

// Makes content the whole of the file at path, by replacement or in place (see ReplacementFile).
Result<> WriteWholeFile(const std::string& path, std::string_view content);

} // namespace platform
