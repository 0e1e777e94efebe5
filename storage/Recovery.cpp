#include "Recovery.h"

#include "FileLimits.h"
#include "FileSystem.h"
#include "JournalFormat.h"
#include "JournalStore.h"
#include "SaveJournal.h"
#include "SaveLock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

namespace storage {
namespace {

namespace fs = std::filesystem;
namespace Store = platform::JournalStore;
using base::Failure;
using base::Result;

// How long a start waits for a journal that another dbsetup holds: a save holds its journal for
// a moment, and so does a start that settles it.
constexpr std::chrono::milliseconds kHeldJournalWait{10000};
constexpr std::chrono::milliseconds kHeldJournalPoll{50};

// What became of one file of a journal.
enum class Outcome {
    // Nothing to do: the file holds its old content (or, created by the save, is not there).
    Whole,
    PutBack,
    // Someone's later work: left as it is.
    Changed,
    // Not settled now: the journal keeps it.
    Unsettled,
};

struct Settled
{
    Outcome outcome = Outcome::Unsettled;
    Failure failure = Failure::Unexpected();
};

// A name under which nothing is in folder yet: base, the date and time, and a number where
// needed.
fs::path FreeName(const fs::path& folder, const std::string& base, const std::string& ending)
{
    const std::time_t now = std::time(nullptr);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    fs::path name = folder / (base + "." + stamp + ending);
    for (int number = 2; platform::Files().Probe(name) != platform::PathKind::Missing; ++number)
        name = folder / (base + "." + stamp + "-" + std::to_string(number) + ending);
    return name;
}

// Keeps content where the user can find it; the copy's path.
Result<std::string> KeepCopy(const fs::path& of, const std::string& content)
{
    Result<fs::path> folder = KeptFolder();
    if (!folder)
        return folder.error();
    const fs::path copy = FreeName(*folder, platform::PathText(of.filename()), ".old");
    if (Result<std::unique_ptr<platform::OpenFile>> kept =
            platform::Files().CreateNew(copy, content);
        !kept)
        return kept.error();
    return platform::PathText(copy);
}

// Whether the file system the path is on now is the one the journal was written for: a share or
// a disk not mounted yet leaves the path on the file system below it.
bool SameMount(const fs::path& path, const JournalFormat::Entry& entry)
{
    const Result<fs::path> root = platform::Files().MountRoot(path);
    return root && platform::PathBytes(*root) == entry.mountRoot;
}

// A file the journal's save had created, and that holds what that save wrote, goes again.
Settled Remove(const fs::path& path, platform::OpenFile& file)
{
    const Result<platform::FileInfo> info = file.Info();
    Result<> removed = info ? platform::Files().Remove(path, info->identity) : info.error();
    if (!removed)
        return {Outcome::Unsettled, removed.error()};
    return {Outcome::PutBack};
}

// A file the journal's save was replacing, gone: it comes back with its old content, unless
// something has taken its place meanwhile.
Settled Recreate(const fs::path& path, const std::string& content)
{
    if (Result<std::unique_ptr<platform::OpenFile>> created =
            platform::Files().CreateNew(path, content);
        !created)
        return {Outcome::Unsettled, created.error()};
    return {Outcome::PutBack};
}

// Settles one file: opened once, without following a link, and read, judged and written
// through that one opening, so that nothing another user swaps in at the path meanwhile is
// ever written.
Settled SettleFile(const JournalFormat::Entry& entry)
{
    platform::FileSystem& files = platform::Files();
    const fs::path path = platform::PathFromBytes(entry.path);
    Result<std::unique_ptr<platform::OpenFile>> file =
        files.Open(path, platform::Access::ReadWrite, platform::Links::Refuse);
    if (!file) {
        const Failure::Reason why = file.error().Why();
        // A link or something else than a file where the file was: someone's doing.
        if (why == Failure::Reason::Link || why == Failure::Reason::NotARegularFile)
            return {Outcome::Changed};
        if (files.Probe(path) != platform::PathKind::Missing)
            return {Outcome::Unsettled, file.error()};
        // Not there: as before a save that was to create it. One that was there, on the file
        // system it was on: where a replacement can leave no file, what the save's replacement of
        // it left when it was cut off, and it comes back; elsewhere removed by someone since.
        // On another file system: perhaps not mounted yet.
        if (!entry.existed)
            return {Outcome::Whole};
        if (SameMount(path, entry))
            return platform::ReplacementCanLeaveNoFile() ? Recreate(path, entry.oldContent)
                                                         : Settled{Outcome::Changed};
        return {Outcome::Unsettled, file.error()};
    }
    if (!SameMount(path, entry))
        return {Outcome::Unsettled, Failure::WithSystemNumber(Failure::Reason::NotTheFile, 0)};
    const Result<std::string> current = (*file)->ReadAll(kMaxSettingsFileSize);
    if (!current)
        return {Outcome::Unsettled, current.error()};
    if (entry.existed && *current == entry.oldContent)
        return {Outcome::Whole};
    const std::string_view old = entry.existed ? std::string_view(entry.oldContent) : "";
    if (!JournalFormat::CanBeInterruptedWrite(*current, old, entry.newContent))
        return {Outcome::Changed};
    if (!entry.existed)
        return Remove(path, **file);
    if (Result<> restored = (*file)->Overwrite(entry.oldContent); !restored)
        return {Outcome::Unsettled, restored.error()};
    return {Outcome::PutBack};
}

// Settles the journal's files; the entries that stay unsettled.
JournalFormat::Journal SettleJournal(const JournalFormat::Journal& journal, RecoveryReport& report)
{
    JournalFormat::Journal remaining;
    for (const JournalFormat::Entry& entry : journal.entries) {
        const std::string text = platform::PathText(platform::PathFromBytes(entry.path));
        const Settled settled = SettleFile(entry);
        switch (settled.outcome) {
        case Outcome::Whole:
            break;
        case Outcome::PutBack:
            report.putBack.push_back(text);
            break;
        case Outcome::Changed:
            // Only a file that was there has an old content to keep.
            if (!entry.existed)
                break;
            if (Result<std::string> copy =
                    KeepCopy(platform::PathFromBytes(entry.path), entry.oldContent)) {
                report.changedMeanwhile.push_back({text, *copy});
                break;
            } else {
                report.unsettled.push_back({text, copy.error()});
                remaining.entries.push_back(entry);
                break;
            }
        case Outcome::Unsettled:
            report.unsettled.push_back({text, settled.failure});
            remaining.entries.push_back(entry);
            break;
        }
    }
    return remaining;
}

std::vector<std::string> Texts(const std::vector<std::string>& pathBytes)
{
    std::vector<std::string> texts;
    for (const std::string& bytes : pathBytes)
        texts.push_back(platform::PathText(platform::PathFromBytes(bytes)));
    return texts;
}

// Whether the journal is about one of files; every journal when files is empty.
bool Concerns(const std::vector<std::string>& paths, const std::vector<fs::path>& files)
{
    if (files.empty())
        return true;
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
        return std::find(files.begin(), files.end(), platform::PathFromBytes(path)) != files.end();
    });
}

// Holds the journal, waiting a while for another dbsetup that holds it.
Result<Store::Held> HoldWaiting(const fs::path& journal)
{
    const auto deadline = std::chrono::steady_clock::now() + kHeldJournalWait;
    for (;;) {
        Result<Store::Held> held = Store::Hold(journal);
        if (held || held.error().Why() != Failure::Reason::Busy ||
            std::chrono::steady_clock::now() >= deadline)
            return held;
        std::this_thread::sleep_for(kHeldJournalPoll);
    }
}

// Settles the journal at journalPath, when it is about one of files (any, for none); with lock,
// under the save lock of its files, as a save writes them (a save that settles an old journal
// holds that lock already).
void SettleJournalFile(const fs::path& journalPath, const std::vector<fs::path>& files, bool lock,
                       RecoveryReport& report)
{
    Result<Store::Held> held = HoldWaiting(journalPath);
    if (!held) {
        // Still held by another dbsetup: its files cannot be trusted until it is done.
        if (held.error().Why() != Failure::Reason::Busy)
            return; // gone meanwhile: settled by the one that held it
        if (Result<std::string> bytes = Store::Peek(journalPath)) {
            const JournalFormat::Decoded decoded = JournalFormat::Decode(*bytes);
            if (Concerns(decoded.paths, files))
                for (const std::string& path : Texts(decoded.paths))
                    report.unsettled.push_back({path, held.error()});
        }
        return;
    }
    const JournalFormat::Decoded decoded = JournalFormat::Decode(held->bytes);
    if (!Concerns(decoded.paths, files))
        return;
    if (!decoded.journal) {
        // Damaged: it can put nothing back, and is set aside for the user, with the files it
        // names where its header tells them.
        if (files.empty() || !decoded.paths.empty()) {
            Result<fs::path> folder = KeptFolder();
            const fs::path name =
                folder ? FreeName(*folder, platform::PathText(journalPath.filename()), ".damaged")
                       : fs::path();
            Result<fs::path> moved =
                folder ? Store::MoveTo(journalPath, *folder, platform::PathText(name.filename()))
                       : Result<fs::path>(folder.error());
            report.damaged.push_back(
                {Texts(decoded.paths), moved ? platform::PathText(*moved) : std::string()});
        }
        return;
    }
    std::unique_ptr<SaveLock> saveLock;
    if (lock) {
        std::vector<fs::path> paths;
        for (const std::string& path : decoded.paths)
            paths.push_back(platform::PathFromBytes(path));
        Result<std::unique_ptr<SaveLock>, LockRefusal> taken = TakeSaveLockOf(paths, kSaveLockWait);
        if (!taken) {
            for (const std::string& path : Texts(decoded.paths))
                report.unsettled.push_back({path, taken.error().failure});
            return;
        }
        saveLock = std::move(*taken);
    }
    const JournalFormat::Journal remaining = SettleJournal(*decoded.journal, report);
    if (remaining.entries.empty()) {
        static_cast<void>(held->file->Remove());
        return;
    }
    // The files settled leave the journal; should the smaller journal not be kept, the whole one
    // stays, and what was settled is found settled again next time.
    if (remaining.entries.size() < decoded.journal->entries.size())
        if (Store::CreateIn(journalPath.parent_path(), JournalFormat::Encode(remaining)))
            static_cast<void>(held->file->Remove());
}

RecoveryReport Settle(const std::vector<fs::path>& files, bool lock)
{
    RecoveryReport report;
    for (const fs::path& folder : JournalFolders())
        for (const fs::path& journal : Store::ListIn(folder))
            SettleJournalFile(journal, files, lock, report);
    return report;
}

} // namespace

void RecoveryReport::Add(RecoveryReport other)
{
    const auto append = [](auto& to, auto& from) {
        to.insert(to.end(), std::make_move_iterator(from.begin()),
                  std::make_move_iterator(from.end()));
    };
    append(putBack, other.putBack);
    append(changedMeanwhile, other.changedMeanwhile);
    append(unsettled, other.unsettled);
    append(damaged, other.damaged);
}

RecoveryReport SettleInterruptedSaves()
{
    return Settle({}, true);
}

RecoveryReport SettleInterruptedSavesOf(const std::vector<std::string>& files)
{
    std::vector<fs::path> resolved;
    for (const std::string& file : files)
        if (Result<fs::path> path = platform::Files().Resolve(platform::SystemPath(file)))
            resolved.push_back(std::move(*path));
    // None of the files can be named as a journal names them: no journal is about them.
    if (resolved.empty())
        return {};
    return Settle(resolved, false);
}

} // namespace storage
