#pragma once

#include "FileSystem.h"

#include <optional>

// The system's file system with one operation made to fail: the at-th one counted (from 1), or
// none when at is 0. Counted are openings, reads, writes, commits and closes; probes are not.
// Install it with platform::ScopedFileSystem.
class FaultyFileSystem final : public platform::FileSystem
{
public:
    enum class Operation { Open, Read, Write, Commit, Close };

    // In place of an error number: the operation throws std::bad_alloc.
    static constexpr int kThrowBadAlloc = -1;

    FaultyFileSystem() = default;
    // error: the system's error number the operation fails with. only: count just this kind of
    // operation.
    FaultyFileSystem(int at, int error, std::optional<Operation> only = {})
        : at_(at), error_(error), only_(only)
    {
    }

    // How many operations were counted so far, the failed one included.
    int Counted() const { return counted_; }

    // Called by the wrapped files before each operation: the failure to return for it, or
    // nothing to go on with the real one.
    [[nodiscard]] std::optional<platform::Failure> Next(Operation operation);

    platform::PathKind Probe(const std::string& path) override;
    std::optional<platform::Failure> OpenInput(const std::string& path,
                                               std::unique_ptr<platform::InputFile>& file) override;
    std::optional<platform::Failure>
    OpenReplacement(const std::string& path,
                    std::unique_ptr<platform::ReplacementFile>& file) override;

private:
    int at_ = 0;
    int error_ = 0;
    std::optional<Operation> only_;
    int counted_ = 0;
};
