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
    enum class Kind { Open, Read, Close, Write, Commit };

    struct Operation
    {
        Kind kind;
        std::filesystem::path path;
        // An opening for writing (or of a replacement, or of a new file) rather than for reading.
        bool forWriting = false;
    };

    struct Commit
    {
        std::size_t operation; // index into Operations()
        std::filesystem::path path;
        std::string content;
    };

    explicit OperationLog(platform::FileSystem& inner) : inner_(inner) {}

    const std::vector<Operation>& Operations() const { return operations_; }
    const std::vector<Commit>& Commits() const { return commits_; }

    platform::PathKind Probe(const std::filesystem::path& path) override
    {
        return inner_.Probe(path);
    }
    platform::Result<std::unique_ptr<platform::OpenFile>> Open(const std::filesystem::path& path,
                                                               platform::Access access,
                                                               platform::Links links) override;
    platform::Result<std::unique_ptr<platform::PendingFile>>
    CreateReplacement(const std::filesystem::path& target, platform::OpenFile* like) override;
    platform::Result<std::unique_ptr<platform::OpenFile>>
    CreateNew(const std::filesystem::path& path, std::string_view content) override;
    platform::Result<> Remove(const std::filesystem::path& path,
                              const platform::FileIdentity& identity) override
    {
        return inner_.Remove(path, identity);
    }
    void RemovePendingFiles(const std::filesystem::path& folder) override
    {
        inner_.RemovePendingFiles(folder);
    }
    platform::Result<std::filesystem::path> Resolve(const std::filesystem::path& path) override
    {
        return inner_.Resolve(path);
    }
    platform::Result<std::filesystem::path> MountRoot(const std::filesystem::path& path) override
    {
        return inner_.MountRoot(path);
    }

    void Note(Kind kind, const std::filesystem::path& path, bool forWriting = false)
    {
        operations_.push_back({kind, path, forWriting});
    }
    void NoteCommit(const std::filesystem::path& path);

private:
    platform::FileSystem& inner_;
    std::vector<Operation> operations_;
    std::vector<Commit> commits_;
};
