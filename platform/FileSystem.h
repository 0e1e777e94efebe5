#pragma once

#include "FileIdentity.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// What the system provides for files, and nothing it does not decide itself: opening, reading,
// overwriting, reserving room, a new file that takes another's place by a rename, removing. How
// a settings file is written (replaced or in place, with a journal, within which limits) is
// decided once above this, in storage/. Everything goes through the current FileSystem, so that
// tests can put one in between that fails on purpose.
//
// Paths here are std::filesystem::path, the system's own form of a name (bytes on POSIX, UTF-16
// on Windows); SystemPath and PathText convert from and to the code page 1250 texts of the core.
namespace platform {
using base::Failure;
using base::Result;

// The path a code page 1250 text names, as the system spells it.
std::filesystem::path SystemPath(const std::string& text);
// The path in code page 1250 for telling the user, with '?' for what the code page cannot hold.
std::string PathText(const std::filesystem::path& path);
// The path as bytes that can be kept in a file and turned back into the same path: the system's
// own bytes on POSIX, UTF-8 on Windows.
std::string PathBytes(const std::filesystem::path& path);
std::filesystem::path PathFromBytes(std::string_view bytes);

enum class PathKind { Missing, File, Directory, Other };

// The failures the system tells with numbers of its own: a write it does not allow (EACCES,
// ERROR_ACCESS_DENIED), and a file larger than it may be (EFBIG, ERROR_FILE_TOO_LARGE).
Failure AccessDenied();
Failure TooLarge();
// Whether a file could not be created for a permission its folder withholds (no right to add a
// file, a file system mounted read-only): the files already in it may still be writable.
bool FolderRefused(const Failure& failure);

struct FileInfo
{
    PathKind kind = PathKind::Other;
    std::uint64_t size = 0;
    FileIdentity identity;
    // More than one name leads to the file (hard links): a rename would leave the others behind.
    bool linked = false;
    // Marked read-only for every user, administrators and root too: the read-only attribute on
    // Windows, no write permission bit at all on POSIX.
    bool readOnly = false;
};

enum class Access {
    Read,
    // Read and written. On Windows the file is opened so that other programs may go on reading
    // and writing it, as the companion expects; one that holds it without sharing refuses it.
    ReadWrite,
};
enum class Links {
    Follow,
    // A symbolic link (a reparse point on Windows) at the path itself is refused (ELOOP,
    // ERROR_CANT_ACCESS_FILE) instead of followed.
    Refuse,
};

// A file open for one operation; closed by Close() or, unchecked, by the destructor. Opening
// never waits: a FIFO or a device opens without blocking, and Info() tells what it is.
class OpenFile
{
public:
    virtual ~OpenFile() = default;
    virtual Result<FileInfo> Info() = 0;
    // Everything from the start; TooLarge, without reading any of it, for a file larger than
    // limit bytes (and as soon as one that grows meanwhile passes it).
    virtual Result<std::string> ReadAll(std::uint64_t limit) = 0;
    // Whether the file may grow to size bytes: within this process's file size limit (EFBIG on
    // POSIX), with the room on its volume reserved where the file system can reserve it, else
    // found free (ENOSPC, ERROR_DISK_FULL). A later write of that size does not stop half-way for
    // want of space.
    virtual Result<> Reserve(std::uint64_t size) = 0;
    // Makes content the whole file: written from the start, cut to its length, flushed to the
    // disk. ShortWrite when the system stored fewer bytes.
    virtual Result<> Overwrite(std::string_view content) = 0;
    // Takes a lock on one byte at offset, which every process that asks for the same byte sees,
    // other computers on a share too where the file system passes byte-range locks on (NFS, SMB):
    // Busy while another holds it. The lock goes with the file's closing, or the process's end.
    // Any offset may be locked, past the file's end too, where no read or write ever comes.
    virtual Result<> TryLockByte(std::uint64_t offset) = 0;
    virtual Result<> Close() = 0;
};

// New content for a file, in a file of the same folder that takes the file's place only when
// committed; until then nothing of the file changes, and a pending file dropped uncommitted
// leaves nothing behind (on POSIX it has no name at all where the file system allows that).
class PendingFile
{
public:
    virtual ~PendingFile() = default;
    // Writes content as the whole new file, with the room for it reserved first (see Reserve),
    // and flushes it to the disk.
    virtual Result<> Write(std::string_view content) = 0;
    // Puts the new file in the target's place in one step (a rename), and makes that durable.
    // NotReplaceable when the system refused the replacement and left the target as it was (on
    // Windows another program opened the file meanwhile without sharing its removal, say): the
    // target may still be written in place. Either way the pending file is gone afterwards.
    virtual Result<> Commit() = 0;
};

// Whether a replacement (PendingFile::Commit) cut off at the wrong moment can leave no file at its
// target: on Windows, where ReplaceFileW takes more than one step (Windows' own leaves the old file
// gone when it cannot move the new one in; Wine's moves the old file away before the new one
// comes). A rename on POSIX is one step.
bool ReplacementCanLeaveNoFile();

class FileSystem
{
public:
    virtual ~FileSystem() = default;
    // What is at path, links followed; Missing also where a folder on the way is missing.
    virtual PathKind Probe(const std::filesystem::path& path) = 0;
    virtual Result<std::unique_ptr<OpenFile>> Open(const std::filesystem::path& path, Access access,
                                                   Links links) = 0;
    // A pending file that will take target's place. With like (the target, open), the new file
    // is given everything of like but its content: owner, group, mode, access control list,
    // extended attributes and flags on POSIX, attributes on Windows (its security is kept by the
    // replacement there). NotReplaceable where that cannot be done: the folder lets this user
    // create no file, or the new file could not be given all of it (another owner) — the target
    // itself may still be writable in place. Without like, the pending file creates target.
    virtual Result<std::unique_ptr<PendingFile>>
    CreateReplacement(const std::filesystem::path& target, OpenFile* like) = 0;
    // A new file at path holding content, flushed to the disk, and open for reading and writing;
    // refused (EEXIST, ERROR_FILE_EXISTS) when anything is at path already, a link included.
    virtual Result<std::unique_ptr<OpenFile>> CreateNew(const std::filesystem::path& path,
                                                        std::string_view content) = 0;
    // Removes the file at path if it still is the file of identity; NotTheFile otherwise.
    virtual Result<> Remove(const std::filesystem::path& path, const FileIdentity& identity) = 0;
    // The file a write of path reaches: made absolute, symbolic links followed, so that a
    // replacement keeps the link; a link that points nowhere yet gives where the file will be.
    virtual Result<std::filesystem::path> Resolve(const std::filesystem::path& path) = 0;
    // Removes from folder the pending files of replacements that were never committed (a save
    // killed between naming its new content and renaming it; where the file system cannot keep
    // new content nameless, any save killed before its commit). Only a save that holds the
    // folder's lock may call it: no other save can be writing one then.
    virtual void RemovePendingFiles(const std::filesystem::path& folder) = 0;
    // The top of the file system (the mount point, or the volume's root) that the folder of path
    // lies on, as far as path exists; for telling a share not mounted yet from the share itself.
    virtual Result<std::filesystem::path> MountRoot(const std::filesystem::path& path) = 0;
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

} // namespace platform
