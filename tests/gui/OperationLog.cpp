/*
 * Passes file operations on to an inner file system and records them, so that their order and the
 * contents they leave can be looked at afterwards. Opened files and replacements come back
 * wrapped, and the wrappers report to the same log. An operation is noted before it is tried, so a
 * failed one is listed too. The file's content is recorded only after a successful overwrite or
 * commit. The log must outlive its wrappers, which hold a reference to it.
 */
#include "OperationLog.h"

#include <fstream>
#include <iterator>

using base::Result;
using Kind = OperationLog::Kind;
namespace fs = std::filesystem;

namespace {

class LoggedFile final : public platform::OpenFile
{
public:
    LoggedFile(OperationLog& log, fs::path path, std::unique_ptr<platform::OpenFile> file)
        : log_(log), path_(std::move(path)), file_(std::move(file))
    {
    }

    // Lets CreateReplacement hand the unwrapped file to the inner file system.
    platform::OpenFile& Inner() { return *file_; }

    Result<platform::FileInfo> Info() override { return file_->Info(); }

    Result<std::string> ReadAll(std::uint64_t limit) override
    {
        log_.Note(Kind::Read, path_);
        return file_->ReadAll(limit);
    }

    Result<> Reserve(std::uint64_t size) override { return file_->Reserve(size); }

    Result<> Overwrite(std::string_view content) override
    {
        log_.Note(Kind::Write, path_);
        Result<> written = file_->Overwrite(content);
        // An overwrite changes the file in place with no separate commit, so its success already
        // counts as one.
        if (written)
            log_.NoteCommit(path_);
        return written;
    }

    Result<> TryLockByte(std::uint64_t offset) override { return file_->TryLockByte(offset); }

    Result<> Close() override
    {
        log_.Note(Kind::Close, path_);
        return file_->Close();
    }

private:
    OperationLog& log_;
    fs::path path_;
    std::unique_ptr<platform::OpenFile> file_;
};

class LoggedReplacement final : public platform::PendingFile
{
public:
    LoggedReplacement(OperationLog& log, fs::path path, std::unique_ptr<platform::PendingFile> file)
        : log_(log), path_(std::move(path)), file_(std::move(file))
    {
    }

    Result<> Write(std::string_view content) override
    {
        // The path is the target's, so writes to a replacement are listed under the file it will
        // replace.
        log_.Note(Kind::Write, path_);
        return file_->Write(content);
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
    fs::path path_;
    std::unique_ptr<platform::PendingFile> file_;
};

// Puts a successful result into its logging wrapper and returns a failure unchanged. Logged must
// derive from Inner.
template <class Logged, class Inner>
Result<std::unique_ptr<Inner>> Wrapped(OperationLog& log, const fs::path& path,
                                       Result<std::unique_ptr<Inner>> inner)
{
    if (!inner)
        return inner;
    return std::unique_ptr<Inner>(std::make_unique<Logged>(log, path, std::move(*inner)));
}

} // namespace

Result<std::unique_ptr<platform::OpenFile>>
OperationLog::Open(const fs::path& path, platform::Access access, platform::Links links)
{
    Note(Kind::Open, path, access == platform::Access::ReadWrite);
    return Wrapped<LoggedFile>(*this, path, Inner().Open(path, access, links));
}

Result<std::unique_ptr<platform::PendingFile>>
OperationLog::CreateReplacement(const fs::path& target, platform::OpenFile* like)
{
    Note(Kind::Open, target, true);
    // The cast is unchecked: like must be null or a file that an OperationLog opened.
    platform::OpenFile* inner = like ? &static_cast<LoggedFile*>(like)->Inner() : nullptr;
    return Wrapped<LoggedReplacement>(*this, target, Inner().CreateReplacement(target, inner));
}

Result<std::unique_ptr<platform::OpenFile>> OperationLog::CreateNew(const fs::path& path,
                                                                    std::string_view content)
{
    // Only the opening is noted; the initial content adds no write or commit entry.
    Note(Kind::Open, path, true);
    return Wrapped<LoggedFile>(*this, path, Inner().CreateNew(path, content));
}

void OperationLog::NoteCommit(const fs::path& path)
{
    // Reads the disk directly, so the log gains no entry, and in binary mode, so line ends stay as
    // written.
    std::ifstream in(path, std::ios::binary);
    // Ties the content to the last operation, index 2 of three. Callers must note an operation
    // first, or the unsigned subtraction wraps.
    commits_.push_back({operations_.size() - 1,
                        path,
                        {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
}
