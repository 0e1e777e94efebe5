#include "WriteJournal.h"

#include "FileSystem.h"
#include "JournalFormat.h"
#include "JournalStore.h"

namespace platform {
namespace {

class StoredJournal final : public WriteJournal
{
public:
    explicit StoredJournal(std::unique_ptr<JournalStore::HeldFile> file) : file_(std::move(file)) {}

    Result<> End() override { return file_->Remove(); }

private:
    std::unique_ptr<JournalStore::HeldFile> file_;
};

// Whether current is the old or the new content of the journal's file in full.
bool Whole(const JournalFormat::Entry& entry, const std::string& current)
{
    return current == entry.oldContent ||
           (current.size() == entry.newSize && JournalFormat::Hash(current) == entry.newHash);
}

enum class Recovery { NothingToDo, PutBack, Kept };

// Undoes what the journal tells of, where its file still is the one it was written for.
Recovery Recover(const JournalFormat::Entry& entry)
{
    const Result<FileIdentity> identity = JournalStore::Identify(entry.target);
    // The file is gone, or another file has taken its name since: the journal is of no use.
    if (!identity || *identity != FileIdentity{entry.volume, entry.file})
        return Recovery::NothingToDo;
    const Result<std::string> current = ReadWholeFile(entry.target);
    if (!current)
        return Recovery::Kept;
    if (Whole(entry, *current))
        return Recovery::NothingToDo;
    return JournalStore::WriteInPlace(entry.target, entry.oldContent) ? Recovery::PutBack
                                                                      : Recovery::Kept;
}

} // namespace

Result<std::unique_ptr<WriteJournal>> WriteJournal::Begin(const std::string& target,
                                                          std::string_view oldContent,
                                                          std::string_view newContent)
{
    JournalFormat::Entry entry;
    Result<std::string> absolute = JournalStore::Absolute(target);
    if (!absolute)
        return absolute.error();
    entry.target = std::move(*absolute);
    const Result<FileIdentity> identity = JournalStore::Identify(entry.target);
    if (!identity)
        return identity.error();
    entry.volume = identity->volume;
    entry.file = identity->file;
    entry.oldContent = oldContent;
    entry.newSize = newContent.size();
    entry.newHash = JournalFormat::Hash(newContent);
    Result<std::unique_ptr<JournalStore::HeldFile>> file =
        JournalStore::Create(JournalFormat::Encode(entry));
    if (!file)
        return file.error();
    return std::unique_ptr<WriteJournal>(std::make_unique<StoredJournal>(std::move(*file)));
}

std::vector<std::string> RecoverInterruptedWrites()
{
    std::vector<std::string> putBack;
    for (const std::string& path : JournalStore::List()) {
        Result<JournalStore::Held> held = JournalStore::Hold(path);
        // Busy: another dbsetup is writing in place right now.
        if (!held)
            continue;
        const std::optional<JournalFormat::Entry> entry = JournalFormat::Decode(held->bytes);
        // A journal appears only once whole, so one that is not was never ours to act on.
        const Recovery recovery = entry ? Recover(*entry) : Recovery::NothingToDo;
        if (recovery == Recovery::Kept)
            continue; // tried again at the next start
        if (recovery == Recovery::PutBack)
            putBack.push_back(JournalStore::AsText(entry->target));
        // A journal that stays is looked at again at the next start, and then has nothing to do.
        static_cast<void>(held->file->Remove());
    }
    return putBack;
}

} // namespace platform
