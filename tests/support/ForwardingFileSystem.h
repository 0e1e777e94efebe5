#pragma once

#include "FileSystem.h"

// A file system that passes every operation on to another one (the system's by default): the
// base of the test file systems that watch or fail some of the operations and override only
// those.
class ForwardingFileSystem : public platform::FileSystem
{
public:
    explicit ForwardingFileSystem(platform::FileSystem& inner = platform::SystemFiles())
        : inner_(inner)
    {
    }

    platform::PathKind Probe(const std::filesystem::path& path) override
    {
        return inner_.Probe(path);
    }
    base::Result<std::unique_ptr<platform::OpenFile>>
    Open(const std::filesystem::path& path, platform::Access access, platform::Links links) override
    {
        return inner_.Open(path, access, links);
    }
    base::Result<std::unique_ptr<platform::PendingFile>>
    CreateReplacement(const std::filesystem::path& target, platform::OpenFile* like) override
    {
        return inner_.CreateReplacement(target, like);
    }
    base::Result<std::unique_ptr<platform::OpenFile>> CreateNew(const std::filesystem::path& path,
                                                                std::string_view content) override
    {
        return inner_.CreateNew(path, content);
    }
    base::Result<> Remove(const std::filesystem::path& path,
                          const platform::FileIdentity& identity) override
    {
        return inner_.Remove(path, identity);
    }
    void RemovePendingFiles(const std::filesystem::path& folder) override
    {
        inner_.RemovePendingFiles(folder);
    }
    base::Result<std::filesystem::path> Resolve(const std::filesystem::path& path) override
    {
        return inner_.Resolve(path);
    }
    base::Result<std::filesystem::path> MountRoot(const std::filesystem::path& path) override
    {
        return inner_.MountRoot(path);
    }

protected:
    platform::FileSystem& Inner() { return inner_; }

private:
    platform::FileSystem& inner_;
};
