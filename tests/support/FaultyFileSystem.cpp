#include "support/FaultyFileSystem.h"

#include <new>

using platform::OsError;

namespace {

class FaultyInputFile final : public platform::InputFile
{
public:
    FaultyInputFile(FaultyFileSystem& files, std::unique_ptr<platform::InputFile> file)
        : files_(files), file_(std::move(file))
    {
    }

    OsError Read(std::span<std::byte> buffer) override
    {
        if (OsError error = files_.Next(FaultyFileSystem::Operation::Read))
            return error;
        return file_->Read(buffer);
    }

    OsError ReadToEnd(std::string& content) override
    {
        if (OsError error = files_.Next(FaultyFileSystem::Operation::Read))
            return error;
        return file_->ReadToEnd(content);
    }

    OsError Close() override
    {
        if (OsError error = files_.Next(FaultyFileSystem::Operation::Close))
            return error;
        return file_->Close();
    }

private:
    FaultyFileSystem& files_;
    std::unique_ptr<platform::InputFile> file_;
};

class FaultyReplacementFile final : public platform::ReplacementFile
{
public:
    FaultyReplacementFile(FaultyFileSystem& files, std::unique_ptr<platform::ReplacementFile> file)
        : files_(files), file_(std::move(file))
    {
    }

    OsError Write(std::span<const std::byte> data) override
    {
        if (OsError error = files_.Next(FaultyFileSystem::Operation::Write))
            return error;
        return file_->Write(data);
    }

    OsError Commit() override
    {
        if (OsError error = files_.Next(FaultyFileSystem::Operation::Commit))
            return error;
        return file_->Commit();
    }

private:
    FaultyFileSystem& files_;
    std::unique_ptr<platform::ReplacementFile> file_;
};

} // namespace

OsError FaultyFileSystem::Next(Operation operation)
{
    if (only_ && *only_ != operation)
        return platform::kNoError;
    if (++counted_ != at_)
        return platform::kNoError;
    if (error_ == kThrowBadAlloc)
        throw std::bad_alloc();
    return error_;
}

platform::PathKind FaultyFileSystem::Probe(const std::string& path)
{
    return platform::SystemFiles().Probe(path);
}

OsError FaultyFileSystem::OpenInput(const std::string& path,
                                    std::unique_ptr<platform::InputFile>& file)
{
    if (OsError error = Next(Operation::Open))
        return error;
    std::unique_ptr<platform::InputFile> inner;
    if (OsError error = platform::SystemFiles().OpenInput(path, inner))
        return error;
    file = std::make_unique<FaultyInputFile>(*this, std::move(inner));
    return platform::kNoError;
}

OsError FaultyFileSystem::OpenReplacement(const std::string& path,
                                          std::unique_ptr<platform::ReplacementFile>& file)
{
    if (OsError error = Next(Operation::Open))
        return error;
    std::unique_ptr<platform::ReplacementFile> inner;
    if (OsError error = platform::SystemFiles().OpenReplacement(path, inner))
        return error;
    file = std::make_unique<FaultyReplacementFile>(*this, std::move(inner));
    return platform::kNoError;
}
