#pragma once

#include "Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What dbsetup needs from the operating system. Every text here is code page 1250 bytes, as
// everywhere in the core; an implementation converts at its own boundary with the system.
namespace platform {
using base::Failure;
using base::Result;

// The characters that end a directory or drive part of a path: "\\:" on Windows, "/" on POSIX.
std::string_view PathDelimiters();

// The character put between a directory and a file name: '\\' on Windows, '/' on POSIX.
char DirectorySeparator();

// The program's command-line arguments after its own name. On Windows they are split from the
// command line as the platform does it; elsewhere the shell has split them already.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Full path of the running executable; empty when the system cannot tell, and when the code page
// cannot hold it: such a path would lead to files that do not exist, or to the wrong ones.
std::string ExecutablePath();

// The same path as the system spells it, in UTF-8 (on POSIX, the bytes the system gives), for
// telling the user; empty when the system cannot tell.
std::string ExecutablePathAsSpelled();

// The computer's short (NetBIOS-style) name as the system gives it into a 16-byte buffer;
// nullopt when the system cannot supply it.
std::optional<std::string> ComputerName();

// The text upper-cased by the system's rules for code page 1250; the length never changes.
std::string UpperCase(std::string text);

// The largest file this process may write (its RLIMIT_FSIZE on POSIX); nothing when unlimited.
std::optional<std::uint64_t> FileSizeLimit();

// How StartDetached started a process, and so with whose rights it runs.
enum class DetachedStart {
    // By dbsetup itself, with its rights: always on POSIX, and on Windows when dbsetup is not
    // elevated (or its rights cannot be told).
    Direct,
    // dbsetup is elevated (Windows): the shell of the user's desktop started it, so it runs with
    // the desktop user's own rights, not elevated, and with the desktop's environment.
    ThroughDesktopShell,
    // dbsetup is elevated, but there was no desktop shell to ask (no shell's desktop window, as
    // on a server without a desktop and under Wine, or it did not answer): started by dbsetup
    // itself, as a Direct start is, so it runs elevated too.
    DirectElevated,
};

// Starts commandLine as a process of its own that outlives dbsetup and is not its child.
// workingDirectory nullopt lets the process inherit dbsetup's current directory.
// A Failure when the process could not be started.
//
// Directly, the command line goes unchanged to the system (CreateProcessA on Windows). Through the
// desktop's shell, the program is first found as Windows finds it, and only a Windows program is
// started, never a document opened (see ShellStartOf in win32/Win32DesktopShell.h); the shell
// then starts it with the rest of the line as its arguments, and may tell the user itself when
// that fails.
Result<DetachedStart> StartDetached(const std::string& commandLine,
                                    const std::optional<std::string>& workingDirectory);

} // namespace platform
