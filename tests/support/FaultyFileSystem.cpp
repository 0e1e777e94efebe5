#include "FaultyFileSystem.h"

#include <new>

using platform::Failure;
using platform::Result;

namespace {

class FaultyInputFile final : public platform::InputFile
{
public:
    FaultyInputFile(FaultyFileSystem& files, std::string path,
                    std::unique_ptr<platform::InputFile> file)
        : files_(files), path_(std::move(path)), file_(std::move(file))
    {
    }

    Result<std::string> ReadToEnd() override
    {
        if (Result<> next = files_.Next(FaultyFileSystem::Operation::Read, path_); !next)
            return next.error();
        return file_->ReadToEnd();
    }

    Result<> Close() override
    {
        if (Result<> next = files_.Next(FaultyFileSystem::Operation::Close, path_); !next)
            return next;
        return file_->Close();
    }

private:
    FaultyFileSystem& files_;
    std::string path_;
    std::unique_ptr<platform::InputFile> file_;
};

class FaultyReplacementFile final : public platform::ReplacementFile
{
public:
    FaultyReplacementFile(FaultyFileSystem& files, std::string path,
                          std::unique_ptr<platform::ReplacementFile> file)
        : files_(files), path_(std::move(path)), file_(std::move(file))
    {
    }

    Result<> Write(std::span<const std::byte> data) override
    {
        if (Result<> next = files_.Next(FaultyFileSystem::Operation::Write, path_); !next)
            return next;
        return file_->Write(data);
    }

    Result<> Commit() override
    {
        if (Result<> next = files_.Next(FaultyFileSystem::Operation::Commit, path_); !next)
            return next;
        return file_->Commit();
    }

private:
    FaultyFileSystem& files_;
    std::string path_;
    std::unique_ptr<platform::ReplacementFile> file_;
};

} // namespace

Result<> FaultyFileSystem::Next(Operation operation, const std::string& path)
{
    if ((only_ && *only_ != operation) || (!onlyPath_.empty() && path != onlyPath_))
        return {};
    if (++counted_ != at_)
        return {};
    if (error_ == kThrowBadAlloc)
        throw std::bad_alloc();
    return Failure::System(error_);
}

platform::PathKind FaultyFileSystem::Probe(const std::string& path)
{
    return platform::SystemFiles().Probe(path);
}

Result<std::unique_ptr<platform::InputFile>> FaultyFileSystem::OpenInput(const std::string& path)
{
    if (Result<> next = Next(Operation::Open, path); !next)
        return next.error();
    Result<std::unique_ptr<platform::InputFile>> inner = platform::SystemFiles().OpenInput(path);
    if (!inner)
        return inner;
    return std::unique_ptr<platform::InputFile>(
        std::make_unique<FaultyInputFile>(*this, path, std::move(*inner)));
}

Result<std::unique_ptr<platform::ReplacementFile>>
FaultyFileSystem::OpenReplacement(const std::string& path)
{
    if (Result<> next = Next(Operation::Open, path); !next)
        return next.error();
    Result<std::unique_ptr<platform::ReplacementFile>> inner =
        platform::SystemFiles().OpenReplacement(path);
    if (!inner)
        return inner;
    return std::unique_ptr<platform::ReplacementFile>(
        std::make_unique<FaultyReplacementFile>(*this, path, std::move(*inner)));
}
