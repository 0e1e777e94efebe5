#include "FileSystem.h"

namespace platform {
namespace {

FileSystem* current = nullptr;

} // namespace

FileSystem& Files()
{
    return current != nullptr ? *current : SystemFiles();
}

ScopedFileSystem::ScopedFileSystem(FileSystem& replacement) : previous_(current)
{
    current = &replacement;
}

ScopedFileSystem::~ScopedFileSystem()
{
    current = previous_;
}

Result<std::string> ReadWholeFile(const std::string& path)
{
    Result<std::unique_ptr<InputFile>> file = Files().OpenInput(path);
    if (!file)
        return file.error();
    Result<std::string> content = (*file)->ReadToEnd();
    if (!content)
        return content;
    if (Result<> closed = (*file)->Close(); !closed)
        return closed.error();
    return content;
}

Result<> WriteWholeFile(const std::string& path, std::string_view content)
{
    Result<std::unique_ptr<ReplacementFile>> file = Files().OpenReplacement(path);
    if (!file)
        return file.error();
    if (Result<> written = (*file)->Write(std::as_bytes(std::span(content))); !written)
        return written;
    return (*file)->Commit();
}

} // namespace platform
