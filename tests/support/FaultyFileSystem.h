#pragma once

#include "ForwardingFileSystem.h"

#include <optional>
#include <string>

// The system's file system with one operation made to fail: the at-th one counted (from 1), or
// none when at is 0. Counted are openings (of files, of replacements, of new files), reads, writes
// (in place or of a replacement), commits and closes; probes, information, room and the rest are
// not. Install it with platform::ScopedFileSystem.
class FaultyFileSystem final : public ForwardingFileSystem
{
public:
    enum class Operation { Open, Read, Write, Commit, Close };

    // In place of an error number: the operation throws std::bad_alloc, or an error the program
    // has no words of its own for (std::length_error, as std::string throws it).
    static constexpr int kThrowBadAlloc = -1;
    static constexpr int kThrowLengthError = -2;
    // In place of an error number: the operation is refused as NotReplaceable (EACCES), as the
    // system refuses a replacement and leaves its target as it was.
    static constexpr int kNotReplaceable = -3;

    FaultyFileSystem() = default;
    // error: the system's error number the operation fails with. only: count just this kind of
    // operation; onlyPath: just the operations on this file (code page 1250, as the settings
    // name it).
    FaultyFileSystem(int at, int error, std::optional<Operation> only = {},
                     std::string onlyPath = {})
        : at_(at), error_(error), only_(only), onlyPath_(std::move(onlyPath))
    {
    }

    // How many operations were counted so far, the failed one included.
    int Counted() const { return counted_; }

    // Called by the wrapped files before each operation: the failure to return for it, or
    // success to go on with the real one.
    base::Result<> Next(Operation operation, const std::filesystem::path& path);

    base::Result<std::unique_ptr<platform::OpenFile>> Open(const std::filesystem::path& path,
                                                           platform::Access access,
                                                           platform::Links links) override;
    base::Result<std::unique_ptr<platform::PendingFile>>
    CreateReplacement(const std::filesystem::path& target, platform::OpenFile* like) override;
    base::Result<std::unique_ptr<platform::OpenFile>> CreateNew(const std::filesystem::path& path,
                                                                std::string_view content) override;

private:
    int at_ = 0;
    int error_ = 0;
    std::optional<Operation> only_;
    std::string onlyPath_;
    int counted_ = 0;
};
