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

    platform::Result<std::unique_ptr<platform::InputFile>>
    OpenInput(const std::string& path) override
    {
        const auto found = files.find(path);
        if (found == files.end())
            return platform::Failure::System(ENOENT);
        return std::unique_ptr<platform::InputFile>(std::make_unique<Input>(*this, found->second));
    }

    platform::Result<std::unique_ptr<platform::ReplacementFile>>
    OpenReplacement(const std::string& path) override
    {
        return std::unique_ptr<platform::ReplacementFile>(
            std::make_unique<Replacement>(*this, path));
    }

private:
    class Input final : public platform::InputFile
    {
    public:
        Input(MemoryFileSystem& owner, const std::string& bytes) : owner_(owner), bytes_(bytes) {}

        platform::Result<std::string> ReadToEnd() override
        {
            ++owner_.reads;
            return bytes_;
        }

        platform::Result<> Close() override { return {}; }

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

        platform::Result<> Write(std::span<const std::byte> data) override
        {
            content_.append(reinterpret_cast<const char*>(data.data()), data.size());
            return {};
        }

        platform::Result<> Commit() override
        {
            owner_.files[path_] = std::move(content_);
            return {};
        }

    private:
        MemoryFileSystem& owner_;
        std::string path_;
        std::string content_;
    };
};
