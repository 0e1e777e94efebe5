#include "FaultyFileSystem.h"

#include "SystemFailure.h"

#include <cerrno>
#include <new>
#include <stdexcept>

using base::Failure;
using base::Result;
namespace fs = std::filesystem;

namespace {

class FaultyOpenFile final : public platform::OpenFile
{
public:
    FaultyOpenFile(FaultyFileSystem& files, fs::path path, std::unique_ptr<platform::OpenFile> file)
        : files_(files), path_(std::move(path)), file_(std::move(file))
    {
    }

    platform::OpenFile& Inner() { return *file_; }

    Result<platform::FileInfo> Info() override { return file_->Info(); }

    Result<std::string> ReadAll(std::uint64_t limit) override
    {
        if (Result<> next = files_.Next(FaultyFileSystem::Operation::Read, path_); !next)
            return next.error();
        return file_->ReadAll(limit);
    }

    Result<> Reserve(std::uint64_t size) override { return file_->Reserve(size); }

    Result<> Overwrite(std::string_view content) override
    {
        if (Result<> next = files_.Next(FaultyFileSystem::Operation::Write, path_); !next)
            return next;
        return file_->Overwrite(content);
    }

    Result<> TryLockByte(std::uint64_t offset) override { return file_->TryLockByte(offset); }

    Result<> Close() override
    {
        if (Result<> next = files_.Next(FaultyFileSystem::Operation::Close, path_); !next)
            return next;
        return file_->Close();
    }

private:
    FaultyFileSystem& files_;
    fs::path path_;
    std::unique_ptr<platform::OpenFile> file_;
};

class FaultyPendingFile final : public platform::PendingFile
{
public:
    FaultyPendingFile(FaultyFileSystem& files, fs::path path,
                      std::unique_ptr<platform::PendingFile> file)
        : files_(files), path_(std::move(path)), file_(std::move(file))
    {
    }

    Result<> Write(std::string_view content) override
    {
        if (Result<> next = files_.Next(FaultyFileSystem::Operation::Write, path_); !next)
            return next;
        return file_->Write(content);
    }

    Result<> Commit() override
    {
        if (Result<> next = files_.Next(FaultyFileSystem::Operation::Commit, path_); !next)
            return next;
        return file_->Commit();
    }

private:
    FaultyFileSystem& files_;
    fs::path path_;
    std::unique_ptr<platform::PendingFile> file_;
};

template <class File, class Inner>
Result<std::unique_ptr<Inner>> Wrapped(FaultyFileSystem& files, const fs::path& path,
                                       Result<std::unique_ptr<Inner>> inner)
{
    if (!inner)
        return inner;
    return std::unique_ptr<Inner>(std::make_unique<File>(files, path, std::move(*inner)));
}

} // namespace

// Whether path is the file the settings name onlyPath, under either name storage may use for it.
static bool IsFile(const fs::path& path, const std::string& onlyPath)
{
    const fs::path named = platform::SystemPath(onlyPath);
    if (path == named)
        return true;
    const Result<fs::path> resolved = platform::SystemFiles().Resolve(named);
    return resolved && path == *resolved;
}

Result<> FaultyFileSystem::Next(Operation operation, const fs::path& path)
{
    if ((only_ && *only_ != operation) || (!onlyPath_.empty() && !IsFile(path, onlyPath_)))
        return {};
    if (++counted_ != at_)
        return {};
    if (error_ == kThrowBadAlloc)
        throw std::bad_alloc();
    if (error_ == kThrowLengthError)
        throw std::length_error("basic_string::_M_create");
    if (error_ == kNotReplaceable)
        return Failure::WithSystemNumber(Failure::Reason::NotReplaceable, EACCES);
    return platform::SystemFailure(error_);
}

Result<std::unique_ptr<platform::OpenFile>>
FaultyFileSystem::Open(const fs::path& path, platform::Access access, platform::Links links)
{
    if (Result<> next = Next(Operation::Open, path); !next)
        return next.error();
    return Wrapped<FaultyOpenFile>(*this, path, platform::SystemFiles().Open(path, access, links));
}

Result<std::unique_ptr<platform::PendingFile>>
FaultyFileSystem::CreateReplacement(const fs::path& target, platform::OpenFile* like)
{
    if (Result<> next = Next(Operation::Open, target); !next)
        return next.error();
    platform::OpenFile* inner = like ? &static_cast<FaultyOpenFile*>(like)->Inner() : nullptr;
    return Wrapped<FaultyPendingFile>(*this, target,
                                      platform::SystemFiles().CreateReplacement(target, inner));
}

Result<std::unique_ptr<platform::OpenFile>> FaultyFileSystem::CreateNew(const fs::path& path,
                                                                        std::string_view content)
{
    if (Result<> next = Next(Operation::Open, path); !next)
        return next.error();
    return Wrapped<FaultyOpenFile>(*this, path, platform::SystemFiles().CreateNew(path, content));
}
