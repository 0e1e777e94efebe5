#pragma once

#include "FileTransaction.h"
#include "Result.h"
#include "WriteAccess.h"

#include <optional>
#include <string>

// What would refuse the write of a file, found without writing anything, so that a save can be
// refused as a whole before its first write.
namespace storage {

struct WriteRefusal
{
    enum class Reason {
        NotAFile,      // a folder, a FIFO or a device stands where the file should be
        MissingFolder, // the folder the file should be in is not there
        TooLarge,      // the file would grow past the size of any settings file
        FileSizeLimit, // the file would grow past this process's file size limit
        NotWritable,   // this user may not change or create the file (access says who may)
        ReadOnly,      // the file is marked read-only, for every user (access)
        InUse,         // another program holds the file open without sharing it for writing
        NameTooLong,   // the file's name, or a name its write makes, is longer than allowed
    };
    Reason reason;
    std::optional<base::Failure> failure;
    std::optional<platform::WriteAccess> access;
};

// Whether the change could be written now: what stands at its path, its folder, its new size
// within every limit, this user's right to change or create it, and, for a file that is there,
// that it can be opened for writing as the write opens it (no other program holds it without
// sharing, no name too long).
base::Result<void, WriteRefusal> CheckWrite(const FileChange& change);

// Whether this user may change the file at path, or create it, asked without writing anything.
base::Result<void, WriteRefusal> CheckWriteAccess(const std::string& path);

} // namespace storage
