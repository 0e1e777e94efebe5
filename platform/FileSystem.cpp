#include "FileSystem.h"

#include <new>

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

namespace {

// A file operation that runs out of memory fails as any other does, with the number 0: the
// caller tells the user and goes on, as with a refusal of the system.
template <class Operation> auto FailingUnexpectedly(Operation operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return Failure::Unexpected();
    }
}

Result<std::string> ReadOnce(const std::string& path)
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

Result<> WriteOnce(const std::string& path, std::string_view content)
{
    Result<std::unique_ptr<ReplacementFile>> file = Files().OpenReplacement(path);
    if (!file)
        return file.error();
    if (Result<> written = (*file)->Write(std::as_bytes(std::span(content))); !written)
        return written;
    return (*file)->Commit();
}

} // namespace

Result<std::string> ReadWholeFile(const std::string& path)
{
    return FailingUnexpectedly([&] { return ReadOnce(path); });
}

Result<> WriteWholeFile(const std::string& path, std::string_view content)
{
    return FailingUnexpectedly([&] { return WriteOnce(path, content); });
}

Result<> MayWriteWholeFile(const std::string& path)
{
    return FailingUnexpectedly([&]() -> Result<> {
        if (Result<std::unique_ptr<ReplacementFile>> unused = Files().OpenReplacement(path);
            !unused)
            return unused.error();
        return {};
    });
}

} // namespace platform
