#pragma once

#include "FileSystem.h"

#include <cerrno>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>

// Files held in memory, so that a fuzz target runs the real file code without touching the disk.
class MemoryFileSystem final : public platform::FileSystem
{
public:
    std::map<std::string, std::string> files;
    // How many times a file was read.
    int reads = 0;

    platform::PathKind Probe(const std::string& path) override
    {
        return files.contains(path) ? platform::PathKind::File : platform::PathKind::Missing;
    }

    std::optional<platform::Failure> OpenInput(const std::string& path,
                                               std::unique_ptr<platform::InputFile>& file) override
    {
        const auto found = files.find(path);
        if (found == files.end())
            return platform::Failure::System(ENOENT);
        file = std::make_unique<Input>(*this, found->second);
        return std::nullopt;
    }

    std::optional<platform::Failure>
    OpenReplacement(const std::string& path,
                    std::unique_ptr<platform::ReplacementFile>& file) override
    {
        file = std::make_unique<Replacement>(*this, path);
        return std::nullopt;
    }

private:
    class Input final : public platform::InputFile
    {
    public:
        Input(MemoryFileSystem& owner, const std::string& bytes) : owner_(owner), bytes_(bytes) {}

        std::optional<platform::Failure> ReadToEnd(std::string& content) override
        {
            ++owner_.reads;
            content.append(bytes_);
            return std::nullopt;
        }

        std::optional<platform::Failure> Close() override { return std::nullopt; }

    private:
        MemoryFileSystem& owner_;
        std::string bytes_;
    };

    class Replacement final : public platform::ReplacementFile
    {
    public:
        Replacement(MemoryFileSystem& owner, std::string path)
            : owner_(owner), path_(std::move(path))
        {
        }

        std::optional<platform::Failure> Write(std::span<const std::byte> data) override
        {
            content_.append(reinterpret_cast<const char*>(data.data()), data.size());
            return std::nullopt;
        }

        std::optional<platform::Failure> Commit() override
        {
            owner_.files[path_] = std::move(content_);
            return std::nullopt;
        }

    private:
        MemoryFileSystem& owner_;
        std::string path_;
        std::string content_;
    };
};
