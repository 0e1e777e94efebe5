#pragma once

#include "FileSystem.h"

#include <string>
#include <vector>

// Passes every file operation on to another file system and notes which operation it was and on
// which file, counted the way FaultyFileSystem counts them (openings, reads, writes, commits and
// closes; not probes), and what each file held after each replacement that went through.
class OperationLog final : public platform::FileSystem
{
public:
    enum class Kind { OpenInput, Read, Close, OpenReplacement, Write, Commit };

    struct Operation
    {
        Kind kind;
        std::string path;
    };

    struct Commit
    {
        std::size_t operation; // index into Operations()
        std::string path;
        std::string content;
    };

    explicit OperationLog(platform::FileSystem& inner) : inner_(inner) {}

    const std::vector<Operation>& Operations() const { return operations_; }
    const std::vector<Commit>& Commits() const { return commits_; }

    platform::PathKind Probe(const std::string& path) override { return inner_.Probe(path); }
    platform::Result<std::unique_ptr<platform::InputFile>>
    OpenInput(const std::string& path) override;
    platform::Result<std::unique_ptr<platform::ReplacementFile>>
    OpenReplacement(const std::string& path) override;

    void Note(Kind kind, const std::string& path) { operations_.push_back({kind, path}); }
    void NoteCommit(const std::string& path);

private:
    platform::FileSystem& inner_;
    std::vector<Operation> operations_;
    std::vector<Commit> commits_;
};
