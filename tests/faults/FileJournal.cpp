#include "FileJournal.h"

#include <fstream>
#include <iterator>

using platform::OsError;

namespace {

class JournalInput final : public platform::InputFile
{
public:
    JournalInput(FileJournal& journal, std::string path, std::unique_ptr<platform::InputFile> file)
        : journal_(journal), path_(std::move(path)), file_(std::move(file))
    {
    }

    OsError Read(std::span<std::byte> buffer) override
    {
        journal_.Note(path_);
        return file_->Read(buffer);
    }

    OsError ReadToEnd(std::string& content) override
    {
        journal_.Note(path_);
        return file_->ReadToEnd(content);
    }

    OsError Close() override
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

    OsError Write(std::span<const std::byte> data) override
    {
        journal_.Note(path_);
        return file_->Write(data);
    }

    OsError Commit() override
    {
        journal_.Note(path_);
        const OsError error = file_->Commit();
        if (error == platform::kNoError)
            journal_.NoteCommit(path_);
        return error;
    }

private:
    FileJournal& journal_;
    std::string path_;
    std::unique_ptr<platform::ReplacementFile> file_;
};

} // namespace

OsError FileJournal::OpenInput(const std::string& path, std::unique_ptr<platform::InputFile>& file)
{
    Note(path);
    std::unique_ptr<platform::InputFile> inner;
    if (OsError error = inner_.OpenInput(path, inner))
        return error;
    file = std::make_unique<JournalInput>(*this, path, std::move(inner));
    return platform::kNoError;
}

OsError FileJournal::OpenReplacement(const std::string& path,
                                     std::unique_ptr<platform::ReplacementFile>& file)
{
    Note(path);
    std::unique_ptr<platform::ReplacementFile> inner;
    if (OsError error = inner_.OpenReplacement(path, inner))
        return error;
    file = std::make_unique<JournalReplacement>(*this, path, std::move(inner));
    return platform::kNoError;
}

void FileJournal::NoteCommit(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    commits_.push_back({operations_.size() - 1,
                        path,
                        {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
}
