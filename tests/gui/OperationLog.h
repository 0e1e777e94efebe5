#pragma once

#include "ForwardingFileSystem.h"

#include <string>
#include <vector>

// Passes every file operation on to another file system and notes which operation it was and on
// which file, counted the way FaultyFileSystem counts them (openings, reads, writes, commits and
// closes; not probes), and what each file held after each replacement that went through.
class OperationLog final : public ForwardingFileSystem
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

    explicit OperationLog(platform::FileSystem& inner) : ForwardingFileSystem(inner) {}

    const std::vector<Operation>& Operations() const { return operations_; }
    const std::vector<Commit>& Commits() const { return commits_; }

    base::Result<std::unique_ptr<platform::OpenFile>> Open(const std::filesystem::path& path,
                                                           platform::Access access,
                                                           platform::Links links) override;
    base::Result<std::unique_ptr<platform::PendingFile>>
    CreateReplacement(const std::filesystem::path& target, platform::OpenFile* like) override;
    base::Result<std::unique_ptr<platform::OpenFile>> CreateNew(const std::filesystem::path& path,
                                                                std::string_view content) override;

    void Note(Kind kind, const std::filesystem::path& path, bool forWriting = false)
    {
        operations_.push_back({kind, path, forWriting});
    }
    void NoteCommit(const std::filesystem::path& path);

private:
    std::vector<Operation> operations_;
    std::vector<Commit> commits_;
};
