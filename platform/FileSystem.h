#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Binary file access with the operating system's error numbers. The INI engine and the password
// file go through the current FileSystem, so tests can put one in between that fails on purpose.
namespace platform {

// errno on POSIX, GetLastError() on Windows; 0 means success.
using OsError = int;
inline constexpr OsError kNoError = 0;
// A read that reached the end of the file before it had all the bytes it asked for.
inline constexpr OsError kEndOfFile = 100;
// A write that stored fewer bytes than it was given (a full disk).
inline constexpr OsError kShortWrite = 101;

enum class PathKind { Missing, File, Directory, Other };

// A file open for reading. Closing happens in Close() or, unchecked, in the destructor.
class InputFile
{
public:
    virtual ~InputFile() = default;
    // Reads exactly buffer.size() bytes; kEndOfFile when the file has fewer left.
    virtual OsError Read(std::span<std::byte> buffer) = 0;
    // Reads everything from the current position to the end.
    virtual OsError ReadToEnd(std::string& content) = 0;
    virtual OsError Close() = 0;
};

// The new content of a file, written beside it and put in its place only by Commit(). Until
// then the old file stays untouched; a replacement dropped without Commit() leaves nothing
// behind.
class ReplacementFile
{
public:
    virtual ~ReplacementFile() = default;
    // Writes all of data; kShortWrite when the system stored fewer bytes.
    virtual OsError Write(std::span<const std::byte> data) = 0;
    // Flushes, closes and renames over the target, keeping an existing target's permissions.
    virtual OsError Commit() = 0;
};

class FileSystem
{
public:
    virtual ~FileSystem() = default;
    virtual PathKind Probe(const std::string& path) = 0;
    virtual OsError OpenInput(const std::string& path, std::unique_ptr<InputFile>& file) = 0;
    // Refused when the folder is missing, or the target exists and is not a file or is read-only
    // (a file without any write permission counts as read-only, for every user).
    virtual OsError OpenReplacement(const std::string& path,
                                    std::unique_ptr<ReplacementFile>& file) = 0;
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

// Reads a whole file; the content is empty when it fails.
OsError ReadWholeFile(const std::string& path, std::string& content);

// Replaces a whole file with content, all or nothing.
OsError ReplaceFileAtomically(const std::string& path, std::string_view content);

} // namespace platform
