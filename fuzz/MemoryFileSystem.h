#pragma once

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>

// Files held in memory, so that a fuzz target runs the real file code without touching the disk.
// Reads are served from a copy of the file's bytes, exactly as large as the file, so that a read
// past the end shows up as a sanitizer report; reading on after the end was reached is counted.
class MemoryFileSystem final : public platform::FileSystem
{
public:
    std::map<std::string, std::string> files;
    // Reads asked for after one had already reached the end of the file, in any file.
    int readsAfterEnd = 0;
    // The furthest any read got into a file, in bytes.
    std::size_t furthestRead = 0;

    platform::PathKind Probe(const std::string& path) override
    {
        return files.contains(path) ? platform::PathKind::File : platform::PathKind::Missing;
    }

    platform::OsError OpenInput(const std::string& path,
                                std::unique_ptr<platform::InputFile>& file) override
    {
        const auto found = files.find(path);
        if (found == files.end())
            return ENOENT;
        file = std::make_unique<Input>(*this, found->second);
        return platform::kNoError;
    }

    platform::OsError OpenReplacement(const std::string& path,
                                      std::unique_ptr<platform::ReplacementFile>& file) override
    {
        file = std::make_unique<Replacement>(*this, path);
        return platform::kNoError;
    }

private:
    class Input final : public platform::InputFile
    {
    public:
        Input(MemoryFileSystem& owner, const std::string& bytes)
            : owner_(owner), size_(bytes.size()), bytes_(std::make_unique<char[]>(bytes.size()))
        {
            std::memcpy(bytes_.get(), bytes.data(), bytes.size());
        }

        platform::OsError Read(std::span<std::byte> buffer) override
        {
            if (atEnd_)
                ++owner_.readsAfterEnd;
            const std::size_t count = std::min(buffer.size(), size_ - position_);
            std::memcpy(buffer.data(), bytes_.get() + position_, count);
            Advance(count);
            if (count < buffer.size()) {
                atEnd_ = true;
                return platform::kEndOfFile;
            }
            return platform::kNoError;
        }

        platform::OsError ReadToEnd(std::string& content) override
        {
            content.append(bytes_.get() + position_, size_ - position_);
            Advance(size_ - position_);
            return platform::kNoError;
        }

        platform::OsError Close() override { return platform::kNoError; }

    private:
        void Advance(std::size_t count)
        {
            position_ += count;
            owner_.furthestRead = std::max(owner_.furthestRead, position_);
        }

        MemoryFileSystem& owner_;
        std::size_t size_;
        std::unique_ptr<char[]> bytes_;
        std::size_t position_ = 0;
        bool atEnd_ = false;
    };

    class Replacement final : public platform::ReplacementFile
    {
    public:
        Replacement(MemoryFileSystem& owner, std::string path)
            : owner_(owner), path_(std::move(path))
        {
        }

        platform::OsError Write(std::span<const std::byte> data) override
        {
            content_.append(reinterpret_cast<const char*>(data.data()), data.size());
            return platform::kNoError;
        }

        platform::OsError Commit() override
        {
            owner_.files[path_] = std::move(content_);
            return platform::kNoError;
        }

    private:
        MemoryFileSystem& owner_;
        std::string path_;
        std::string content_;
    };
};
