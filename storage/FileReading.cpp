#include "FileReading.h"

#include "FileLimits.h"

namespace storage {

platform::PathKind Probe(const std::string& path)
{
    return platform::Files().Probe(platform::SystemPath(path));
}

std::string ResolvedPath(const std::string& path)
{
    const base::Result<std::filesystem::path> resolved =
        platform::Files().Resolve(platform::SystemPath(path));
    return resolved ? platform::PathText(*resolved) : path;
}

base::Result<std::string> ReadFile(const std::string& path)
{
    base::Result<std::unique_ptr<platform::OpenFile>> file = platform::Files().Open(
        platform::SystemPath(path), platform::Access::Read, platform::Links::Follow);
    if (!file)
        return file.error();
    base::Result<std::string> content = (*file)->ReadAll(kMaxSettingsFileSize);
    if (!content)
        return content;
    if (base::Result<> closed = (*file)->Close(); !closed)
        return closed.error();
    return content;
}

} // namespace storage
