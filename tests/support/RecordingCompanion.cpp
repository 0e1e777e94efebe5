// A stand-in for the companion application, for tests that start a program.
//
//     dbsetup_recording_companion <record-file> [arguments...]
//
// writes <record-file> and exits with 0. The record is plain text, one item per line (LF):
//
//     line 1   the working directory it was started in
//     line 2   its own process id
//     line 3   its parent's process id (0 on Windows)
//     line 4   1 when it leads its own session, else 0 (always 0 on Windows)
//     line 5+  the arguments after <record-file>, one per line, as received
//
// The record is written beside <record-file> under another name and then renamed, so a test
// that polls for <record-file> never reads half of it.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: dbsetup_recording_companion <record-file> [arguments...]\n", stderr);
        return 2;
    }
    const std::filesystem::path record = argv[1];
    std::filesystem::path partial = record;
    partial += ".partial";

#ifdef _WIN32
    const long pid = _getpid();
    const long parent = 0;
    const int sessionLeader = 0;
#else
    const long pid = getpid();
    const long parent = getppid();
    const int sessionLeader = getsid(0) == getpid() ? 1 : 0;
#endif
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << std::filesystem::current_path().string() << '\n'
            << pid << '\n'
            << parent << '\n'
            << sessionLeader << '\n';
        for (int i = 2; i < argc; ++i)
            out << argv[i] << '\n';
        if (!out.flush())
            return 1;
    }
    std::error_code error;
    std::filesystem::rename(partial, record, error);
    return error ? 1 : 0;
}
