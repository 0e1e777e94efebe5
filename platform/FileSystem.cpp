#include "platform/FileSystem.h"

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

OsError ReadWholeFile(const std::string& path, std::string& content)
{
    content.clear();
    std::unique_ptr<InputFile> file;
    OsError error = Files().OpenInput(path, file);
    if (error == kNoError)
        error = file->ReadToEnd(content);
    if (error == kNoError)
        error = file->Close();
    if (error != kNoError)
        content.clear();
    return error;
}

OsError ReplaceFileAtomically(const std::string& path, std::string_view content)
{
    std::unique_ptr<ReplacementFile> file;
    OsError error = Files().OpenReplacement(path, file);
    if (error == kNoError)
        error = file->Write(std::as_bytes(std::span(content)));
    if (error == kNoError)
        error = file->Commit();
    return error;
}

} // namespace platform
