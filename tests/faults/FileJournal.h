#pragma once

#include "FileSystem.h"

#include <string>
#include <vector>

// Passes every file operation on to another file system and notes which file each one was on,
// counted the way FaultyFileSystem counts them (openings, reads, writes, commits and closes; not
// probes), and what each file held after each replacement that went through.
class FileJournal final : public platform::FileSystem
{
public:
    struct Commit
    {
        std::size_t operation; // index into Operations()
        std::string path;
        std::string content;
    };

    explicit FileJournal(platform::FileSystem& inner) : inner_(inner) {}

    const std::vector<std::string>& Operations() const { return operations_; }
    const std::vector<Commit>& Commits() const { return commits_; }

    platform::PathKind Probe(const std::string& path) override { return inner_.Probe(path); }
    std::optional<platform::Failure> OpenInput(const std::string& path,
                                               std::unique_ptr<platform::InputFile>& file) override;
    std::optional<platform::Failure>
    OpenReplacement(const std::string& path,
                    std::unique_ptr<platform::ReplacementFile>& file) override;

    void Note(const std::string& path) { operations_.push_back(path); }
    void NoteCommit(const std::string& path);

private:
    platform::FileSystem& inner_;
    std::vector<std::string> operations_;
    std::vector<Commit> commits_;
};
