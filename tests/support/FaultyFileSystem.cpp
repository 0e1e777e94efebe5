#include "FaultyFileSystem.h"

#include <new>

using platform::Failure;

namespace {

class FaultyInputFile final : public platform::InputFile
{
public:
    FaultyInputFile(FaultyFileSystem& files, std::unique_ptr<platform::InputFile> file)
        : files_(files), file_(std::move(file))
    {
    }

    std::optional<Failure> ReadToEnd(std::string& content) override
    {
        if (std::optional<Failure> failure = files_.Next(FaultyFileSystem::Operation::Read))
            return failure;
        return file_->ReadToEnd(content);
    }

    std::optional<Failure> Close() override
    {
        if (std::optional<Failure> failure = files_.Next(FaultyFileSystem::Operation::Close))
            return failure;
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

    std::optional<Failure> Write(std::span<const std::byte> data) override
    {
        if (std::optional<Failure> failure = files_.Next(FaultyFileSystem::Operation::Write))
            return failure;
        return file_->Write(data);
    }

    std::optional<Failure> Commit() override
    {
        if (std::optional<Failure> failure = files_.Next(FaultyFileSystem::Operation::Commit))
            return failure;
        return file_->Commit();
    }

private:
    FaultyFileSystem& files_;
    std::unique_ptr<platform::ReplacementFile> file_;
};

} // namespace

std::optional<Failure> FaultyFileSystem::Next(Operation operation)
{
    if (only_ && *only_ != operation)
        return std::nullopt;
    if (++counted_ != at_)
        return std::nullopt;
    if (error_ == kThrowBadAlloc)
        throw std::bad_alloc();
    return Failure::System(error_);
}

platform::PathKind FaultyFileSystem::Probe(const std::string& path)
{
    return platform::SystemFiles().Probe(path);
}

std::optional<Failure> FaultyFileSystem::OpenInput(const std::string& path,
                                                   std::unique_ptr<platform::InputFile>& file)
{
    if (std::optional<Failure> failure = Next(Operation::Open))
        return failure;
    std::unique_ptr<platform::InputFile> inner;
    if (std::optional<Failure> failure = platform::SystemFiles().OpenInput(path, inner))
        return failure;
    file = std::make_unique<FaultyInputFile>(*this, std::move(inner));
    return std::nullopt;
}

std::optional<Failure>
FaultyFileSystem::OpenReplacement(const std::string& path,
                                  std::unique_ptr<platform::ReplacementFile>& file)
{
    if (std::optional<Failure> failure = Next(Operation::Open))
        return failure;
    std::unique_ptr<platform::ReplacementFile> inner;
    if (std::optional<Failure> failure = platform::SystemFiles().OpenReplacement(path, inner))
        return failure;
    file = std::make_unique<FaultyReplacementFile>(*this, std::move(inner));
    return std::nullopt;
}
