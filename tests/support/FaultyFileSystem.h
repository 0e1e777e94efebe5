#pragma once

#include "platform/FileSystem.h"

#include <optional>

// The system's file system with one operation made to fail: the at-th one counted (from 1), or
// none when at is 0. Counted are openings, reads, writes, commits and closes; probes are not.
// Install it with platform::ScopedFileSystem.
class FaultyFileSystem final : public platform::FileSystem
{
public:
    enum class Operation { Open, Read, Write, Commit, Close };

    struct Fault
    {
        int at = 0;
        platform::OsError error = 0;
        std::optional<Operation> only; // count just this kind of operation
        bool throwBadAlloc = false;    // throw std::bad_alloc instead of returning error
    };

    explicit FaultyFileSystem(Fault fault = {}) : fault_(fault) {}

    // How many operations were counted so far, the failed one included.
    int Counted() const { return counted_; }
    bool Failed() const { return fault_.at > 0 && counted_ >= fault_.at; }

    // The error to return for an operation of this kind: the fault's one when its turn has come.
    platform::OsError Next(Operation operation);

    platform::PathKind Probe(const std::string& path) override;
    platform::OsError OpenInput(const std::string& path,
                                std::unique_ptr<platform::InputFile>& file) override;
    platform::OsError OpenReplacement(const std::string& path,
                                      std::unique_ptr<platform::ReplacementFile>& file) override;

private:
    Fault fault_;
    int counted_ = 0;
};
