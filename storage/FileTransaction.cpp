#include "FileTransaction.h"

#include "FileLimits.h"
#include "FileSystem.h"
#include "JournalFormat.h"
#include "SaveJournal.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace storage {
namespace {

namespace fs = std::filesystem;
using base::Failure;
using base::Result;

// A file of the transaction, ready to be written.
struct Target
{
    const FileChange* change = nullptr;
    // The file a write of the change's path reaches.
    fs::path path;
    // The file as it is, open for reading and writing; null where there is none.
    std::unique_ptr<platform::OpenFile> file;
    std::string old;
    // The new content, flushed and ready to take the file's place; null where the file is
    // written in place.
    std::unique_ptr<platform::PendingFile> pending;
    fs::path mountRoot;
    // The write was started: the file may no longer hold its old content.
    bool touched = false;

    bool Existed() const { return file != nullptr; }
};

WriteFailure FileFailure(const FileChange& change, const Failure& failure)
{
    return {WriteFailure::Reason::File, change.path, failure, {}, false};
}

bool BasisHolds(const FileChange& change, const Target& target)
{
    if (!change.basis)
        return true;
    return change.basis->existed == target.Existed() &&
           (!target.Existed() || change.basis->content == target.old);
}

// Opens the file the change writes and reads what it holds now.
Result<void, WriteFailure> OpenTarget(const FileChange& change, Target& target)
{
    platform::FileSystem& files = platform::Files();
    Result<fs::path> path = files.Resolve(platform::SystemPath(change.path));
    if (!path)
        return FileFailure(change, path.error());
    target.change = &change;
    target.path = std::move(*path);
    Result<std::unique_ptr<platform::OpenFile>> file =
        files.Open(target.path, platform::Access::ReadWrite, platform::Links::Refuse);
    if (!file) {
        if (files.Probe(target.path) == platform::PathKind::Missing)
            return {};
        return FileFailure(change, file.error());
    }
    const Result<platform::FileInfo> info = (*file)->Info();
    if (!info)
        return FileFailure(change, info.error());
    // Root may write anything, but a file that nobody may write is read-only to dbsetup too, as a
    // file with the read-only attribute is to administrators on Windows.
    if (info->readOnly)
        return FileFailure(change, platform::AccessDenied());
    Result<std::string> old = (*file)->ReadAll(kMaxSettingsFileSize);
    if (!old)
        return FileFailure(change, old.error());
    target.file = std::move(*file);
    target.old = std::move(*old);
    return {};
}

// Makes ready what the write of the target needs, without changing the file: the new content
// in a replacement, or the room for writing it in place.
Result<> Ready(Target& target)
{
    const std::string& content = target.change->content;
    if (content.size() > kMaxSettingsFileSize)
        return platform::TooLarge();
    platform::FileSystem& files = platform::Files();
    const Result<platform::FileInfo> info =
        target.Existed() ? target.file->Info() : Result<platform::FileInfo>(platform::FileInfo{});
    if (!info)
        return info.error();
    // A rename would leave the other names of a linked file with the old content.
    if (!info->linked) {
        Result<std::unique_ptr<platform::PendingFile>> pending =
            files.CreateReplacement(target.path, target.file.get());
        if (pending) {
            target.pending = std::move(*pending);
        } else if (!target.Existed() || pending.error().Why() != Failure::Reason::NotReplaceable) {
            return pending.error();
        }
    }
    Result<> ready =
        target.pending ? target.pending->Write(content) : target.file->Reserve(content.size());
    if (!ready)
        return ready;
    Result<fs::path> root = files.MountRoot(target.path);
    if (!root)
        return root.error();
    target.mountRoot = std::move(*root);
    return {};
}

JournalFormat::Journal JournalOf(const std::vector<Target>& targets);

// Keeps the targets' old and new contents in a journal, before the first write.
Result<void, WriteFailure> BeginJournal(const std::vector<Target>& targets,
                                        std::optional<SaveJournal>& journal)
{
    Result<SaveJournal, JournalRefusal> begun = SaveJournal::Begin(JournalOf(targets));
    if (!begun)
        return WriteFailure{
            WriteFailure::Reason::Journal, {}, begun.error().failure, begun.error().folders, false};
    journal.emplace(std::move(*begun));
    return {};
}

Result<void, WriteFailure> Apply(Target& target, const std::vector<Target>& targets,
                                 std::optional<SaveJournal>& journal)
{
    target.touched = true;
    if (target.pending) {
        Result<> committed = target.pending->Commit();
        if (committed || committed.error().Why() != Failure::Reason::NotReplaceable ||
            !target.Existed())
            return committed ? Result<void, WriteFailure>()
                             : FileFailure(*target.change, committed.error());
        // The system refused the replacement at the last moment and left the file as it was:
        // it is written in place instead, under a journal as every write in place is.
        target.pending.reset();
        if (!journal)
            if (Result<void, WriteFailure> begun = BeginJournal(targets, journal); !begun)
                return begun;
        if (Result<> reserved = target.file->Reserve(target.change->content.size()); !reserved)
            return FileFailure(*target.change, reserved.error());
    }
    if (Result<> written = target.file->Overwrite(target.change->content); !written)
        return FileFailure(*target.change, written.error());
    return {};
}

// Puts the target's old content back, or removes a file the transaction created.
Result<> PutBack(Target& target)
{
    platform::FileSystem& files = platform::Files();
    if (!target.Existed()) {
        Result<std::unique_ptr<platform::OpenFile>> created =
            files.Open(target.path, platform::Access::Read, platform::Links::Refuse);
        if (!created)
            return files.Probe(target.path) == platform::PathKind::Missing ? Result<>()
                                                                           : created.error();
        const Result<platform::FileInfo> info = (*created)->Info();
        if (!info)
            return info.error();
        return files.Remove(target.path, info->identity);
    }
    if (!target.pending)
        return target.file->Overwrite(target.old);
    // The old file is still open: a second replacement gives the old content back what the file
    // was, owner, permissions and all; where the system refuses that and leaves the file, the old
    // content goes back in place.
    Result<std::unique_ptr<platform::PendingFile>> back =
        files.CreateReplacement(target.path, target.file.get());
    Result<> put = back ? (*back)->Write(target.old) : Result<>(back.error());
    if (put)
        put = (*back)->Commit();
    if (!put && put.error().Why() == Failure::Reason::NotReplaceable)
        put = target.file->Overwrite(target.old);
    return put;
}

JournalFormat::Journal JournalOf(const std::vector<Target>& targets)
{
    JournalFormat::Journal journal;
    for (const Target& target : targets)
        journal.entries.push_back({platform::PathBytes(target.path),
                                   platform::PathBytes(target.mountRoot), target.Existed(),
                                   target.old, target.change->content});
    return journal;
}

// Puts back every file whose write was started, the last first; whether all went back.
bool PutBackTouched(std::vector<Target>& targets)
{
    bool all = true;
    for (auto target = targets.rbegin(); target != targets.rend(); ++target)
        if (target->touched && !PutBack(*target))
            all = false;
    return all;
}

} // namespace

Result<void, WriteFailure> WriteFiles(const std::vector<FileChange>& changes)
{
    std::vector<Target> targets;
    for (const FileChange& change : changes) {
        Target target;
        if (Result<void, WriteFailure> opened = OpenTarget(change, target); !opened)
            return opened;
        if (!BasisHolds(change, target))
            return WriteFailure{
                WriteFailure::Reason::Changed, change.path, Failure::Unexpected(), {}, false};
        // A file that holds its new content already keeps even its time stamps.
        if (target.Existed() && target.old == change.content)
            continue;
        targets.push_back(std::move(target));
    }
    for (Target& target : targets)
        if (Result<> ready = Ready(target); !ready)
            return FileFailure(*target.change, ready.error());

    // One file replaced by a rename is whole either way; anything else needs the journal.
    std::optional<SaveJournal> journal;
    const bool inPlace = std::any_of(targets.begin(), targets.end(),
                                     [](const Target& target) { return !target.pending; });
    if (targets.size() > 1 || inPlace)
        if (Result<void, WriteFailure> begun = BeginJournal(targets, journal); !begun)
            return begun;

    // Running out of memory half-way ends the program: what was written goes back first, so
    // that the files are as they were, as after any other failure.
    struct PutBackOnException
    {
        std::vector<Target>& targets;
        std::optional<SaveJournal>& journal;
        bool armed = true;
        ~PutBackOnException()
        {
            if (!armed || std::uncaught_exceptions() == 0)
                return;
            // Should that fail too, the journal stays, and the next start puts the files back.
            try {
                if (PutBackTouched(targets) && journal)
                    static_cast<void>(journal->End());
            } catch (...) {
            }
        }
    } putBackOnException{targets, journal};
    for (Target& target : targets) {
        if (Result<void, WriteFailure> applied = Apply(target, targets, journal); !applied) {
            putBackOnException.armed = false;
            WriteFailure failure = applied.error();
            // Should putting back fail too, the journal stays for the next start to do it.
            if (PutBackTouched(targets)) {
                if (journal)
                    static_cast<void>(journal->End());
            } else {
                failure.putBackLater = journal.has_value();
            }
            return failure;
        }
    }
    putBackOnException.armed = false;
    // Every file holds its new content. A journal that stayed would have the next start put them
    // all back, so a save whose journal cannot go did not happen: its files go back now.
    if (journal) {
        if (Result<> ended = journal->End(); !ended) {
            static_cast<void>(PutBackTouched(targets));
            return WriteFailure{WriteFailure::Reason::Journal, {}, ended.error(), {}, false};
        }
    }
    return {};
}

Result<> WriteFile(const std::string& path, const std::string& content)
{
    Result<void, WriteFailure> written = WriteFiles({{path, content, std::nullopt}});
    if (!written)
        return written.error().failure;
    return {};
}

} // namespace storage
