#pragma once

#include "Result.h"

#include <string>
#include <vector>

// Whether this user may change a settings file, asked before anything is written, so that the
// program can say so when it starts instead of after the user has typed everything and confirmed.
namespace platform {
using base::Failure;
using base::Result;

// Someone who may change a file, named for telling the user whom to ask.
struct Writer
{
    enum class Kind { User, Group, Everyone };
    Kind kind;
    // The user's or group's name in code page 1250; its number where the system knows no name
    // for it or the code page cannot hold the name; empty for Everyone.
    std::string name;

    friend bool operator==(const Writer&, const Writer&) = default;
};

struct WriteAccess
{
    enum class Answer {
        // This process may open the file for writing, or create it in its folder.
        Allowed,
        // The file is marked read-only, which refuses every user, root and administrators too:
        // on Windows its read-only attribute, on POSIX no write permission bit at all (or a file
        // system mounted read-only).
        ReadOnly,
        // This user lacks the right: to write the file, or to create a file in its folder.
        Denied,
        // There is no folder to create the file in: not a question of rights.
        FolderMissing,
    };

    Answer answer = Answer::Denied;
    // Whether the file exists: the answer is about the file itself when it does, and about
    // creating it in its folder when it does not.
    bool fileExists = false;
    // The full path of the file's folder, in code page 1250.
    std::string folder;
    // Who may change what the answer is about (the file, or for a missing file its folder): the
    // owner first, who may always give themselves the right, then the owning group when it may
    // write, then the users and groups named in the POSIX access ACL that may write, then
    // Everyone when everybody may. POSIX only: empty on Windows, where a file's security is
    // rarely that simple to tell.
    std::vector<Writer> writers;
};

// Whether this process may change the file at path (code page 1250), without writing anything.
// For an existing file: whether it may open the file for writing (Windows: the file's security
// checked against the process's token for the rights of a write; POSIX: faccessat with the
// effective ids). For a missing file: whether it may create a file in the folder (Windows: the
// right to add a file; POSIX: write and search permission on the folder). A folder on the way that
// this user may not pass counts as Denied, a path through a file as FolderMissing. A folder at
// path is refused as NotARegularFile; a Failure otherwise only when the system cannot tell.
// On POSIX a symbolic link is followed, as a save follows it, also to where a file is yet to be.
Result<WriteAccess> WriteAccessTo(const std::string& path);

} // namespace platform
