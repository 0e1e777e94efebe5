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

std::optional<Failure> ReadWholeFile(const std::string& path, std::string& content)
{
    content.clear();
    std::unique_ptr<InputFile> file;
    std::optional<Failure> failure = Files().OpenInput(path, file);
    if (!failure)
        failure = file->ReadToEnd(content);
    if (!failure)
        failure = file->Close();
    if (failure)
        content.clear();
    return failure;
}

std::optional<Failure> ReadingRefusal(const std::string& path)
{
    const PathKind kind = Files().Probe(path);
    if (kind == PathKind::Missing || kind == PathKind::Directory)
        return std::nullopt;
    std::unique_ptr<InputFile> file;
    std::optional<Failure> failure = Files().OpenInput(path, file);
    if (failure && failure->RefusedReading())
        return failure;
    // Only opened to see; the file is closed unchecked as it goes.
    return std::nullopt;
}

std::optional<Failure> WriteWholeFile(const std::string& path, std::string_view content)
{
    std::unique_ptr<ReplacementFile> file;
    std::optional<Failure> failure = Files().OpenReplacement(path, file);
    if (!failure)
        failure = file->Write(std::as_bytes(std::span(content)));
    if (!failure)
        failure = file->Commit();
    return failure;
}

} // namespace platform
