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

} // namespace platform
