#include "OperationLog.h"

#include <fstream>
#include <iterator>

using platform::Result;
using Kind = OperationLog::Kind;

namespace {

class LoggedInput final : public platform::InputFile
{
public:
    LoggedInput(OperationLog& log, std::string path, std::unique_ptr<platform::InputFile> file)
        : log_(log), path_(std::move(path)), file_(std::move(file))
    {
    }

    Result<std::string> ReadToEnd() override
    {
        log_.Note(Kind::Read, path_);
        return file_->ReadToEnd();
    }

    Result<> Close() override
    {
        log_.Note(Kind::Close, path_);
        return file_->Close();
    }

private:
    OperationLog& log_;
    std::string path_;
    std::unique_ptr<platform::InputFile> file_;
};

class LoggedReplacement final : public platform::ReplacementFile
{
public:
    LoggedReplacement(OperationLog& log, std::string path,
                      std::unique_ptr<platform::ReplacementFile> file)
        : log_(log), path_(std::move(path)), file_(std::move(file))
    {
    }

    Result<> Write(std::span<const std::byte> data) override
    {
        log_.Note(Kind::Write, path_);
        return file_->Write(data);
    }

    Result<> Commit() override
    {
        log_.Note(Kind::Commit, path_);
        Result<> committed = file_->Commit();
        if (committed)
            log_.NoteCommit(path_);
        return committed;
    }

private:
    OperationLog& log_;
    std::string path_;
    std::unique_ptr<platform::ReplacementFile> file_;
};

} // namespace

Result<std::unique_ptr<platform::InputFile>> OperationLog::OpenInput(const std::string& path)
{
    Note(Kind::OpenInput, path);
    Result<std::unique_ptr<platform::InputFile>> inner = inner_.OpenInput(path);
    if (!inner)
        return inner;
    return std::unique_ptr<platform::InputFile>(
        std::make_unique<LoggedInput>(*this, path, std::move(*inner)));
}

Result<std::unique_ptr<platform::ReplacementFile>>
OperationLog::OpenReplacement(const std::string& path)
{
    Note(Kind::OpenReplacement, path);
    Result<std::unique_ptr<platform::ReplacementFile>> inner = inner_.OpenReplacement(path);
    if (!inner)
        return inner;
    return std::unique_ptr<platform::ReplacementFile>(
        std::make_unique<LoggedReplacement>(*this, path, std::move(*inner)));
}

void OperationLog::NoteCommit(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    commits_.push_back({operations_.size() - 1,
                        path,
                        {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
}
