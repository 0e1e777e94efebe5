#include "WriteJournal.h"

#include "FileSystem.h"
#include "JournalFormat.h"
#include "JournalStore.h"

#include <optional>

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

// A journal file holding bytes, in the first of this user's journal folders that can take it.
Result<std::unique_ptr<JournalStore::HeldFile>> Store(std::string_view bytes)
{
    Failure last = Failure::Unexpected();
    for (const std::string& folder : JournalStore::Folders()) {
        Result<std::unique_ptr<JournalStore::HeldFile>> file =
            JournalStore::CreateIn(folder, bytes);
        if (file)
            return file;
        last = file.error();
    }
    return last;
}

// Acts on the journal at path, unless another dbsetup holds it; the file it put back, if any.
std::optional<std::string> RecoverJournal(const std::string& path)
{
    Result<JournalStore::Held> held = JournalStore::Hold(path);
    // Busy: another dbsetup is writing in place right now.
    if (!held)
        return std::nullopt;
    const std::optional<JournalFormat::Entry> entry = JournalFormat::Decode(held->bytes);
    // A journal appears only once whole, so one that is not was never ours to act on.
    const Recovery recovery = entry ? Recover(*entry) : Recovery::NothingToDo;
    if (recovery == Recovery::Kept)
        return std::nullopt; // tried again at the next start
    // A journal that stays is looked at again at the next start, and then has nothing to do.
    static_cast<void>(held->file->Remove());
    if (recovery == Recovery::PutBack)
        return JournalStore::AsText(entry->target);
    return std::nullopt;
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
    Result<std::unique_ptr<JournalStore::HeldFile>> file = Store(JournalFormat::Encode(entry));
    if (!file)
        return file.error();
    return std::unique_ptr<WriteJournal>(std::make_unique<StoredJournal>(std::move(*file)));
}

std::vector<std::string> RecoverInterruptedWrites()
{
    std::vector<std::string> putBack;
    for (const std::string& folder : JournalStore::Folders())
        for (const std::string& path : JournalStore::ListIn(folder))
            if (std::optional<std::string> file = RecoverJournal(path))
                putBack.push_back(std::move(*file));
    return putBack;
}

} // namespace platform
