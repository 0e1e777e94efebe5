#include "FileJournal.h"

#include <fstream>
#include <iterator>

using platform::Failure;

namespace {

class JournalInput final : public platform::InputFile
{
public:
    JournalInput(FileJournal& journal, std::string path, std::unique_ptr<platform::InputFile> file)
        : journal_(journal), path_(std::move(path)), file_(std::move(file))
    {
    }

    std::optional<Failure> ReadToEnd(std::string& content) override
    {
        journal_.Note(path_);
        return file_->ReadToEnd(content);
    }

    std::optional<Failure> Close() override
    {
        journal_.Note(path_);
        return file_->Close();
    }

private:
    FileJournal& journal_;
    std::string path_;
    std::unique_ptr<platform::InputFile> file_;
};

class JournalReplacement final : public platform::ReplacementFile
{
public:
    JournalReplacement(FileJournal& journal, std::string path,
                       std::unique_ptr<platform::ReplacementFile> file)
        : journal_(journal), path_(std::move(path)), file_(std::move(file))
    {
    }

    std::optional<Failure> Write(std::span<const std::byte> data) override
    {
        journal_.Note(path_);
        return file_->Write(data);
    }

    std::optional<Failure> Commit() override
    {
        journal_.Note(path_);
        const std::optional<Failure> failure = file_->Commit();
        if (!failure)
            journal_.NoteCommit(path_);
        return failure;
    }

private:
    FileJournal& journal_;
    std::string path_;
    std::unique_ptr<platform::ReplacementFile> file_;
};

} // namespace

std::optional<Failure> FileJournal::OpenInput(const std::string& path,
                                              std::unique_ptr<platform::InputFile>& file)
{
    Note(path);
    std::unique_ptr<platform::InputFile> inner;
    if (std::optional<Failure> failure = inner_.OpenInput(path, inner))
        return failure;
    file = std::make_unique<JournalInput>(*this, path, std::move(inner));
    return std::nullopt;
}

std::optional<Failure>
FileJournal::OpenReplacement(const std::string& path,
                             std::unique_ptr<platform::ReplacementFile>& file)
{
    Note(path);
    std::unique_ptr<platform::ReplacementFile> inner;
    if (std::optional<Failure> failure = inner_.OpenReplacement(path, inner))
        return failure;
    file = std::make_unique<JournalReplacement>(*this, path, std::move(inner));
    return std::nullopt;
}

void FileJournal::NoteCommit(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    commits_.push_back({operations_.size() - 1,
                        path,
                        {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
}
