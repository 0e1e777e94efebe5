/*
 * Chooses where a save's journal is written, and tells recovery where to look for journals and
 * where to keep copies for the user. Begin and JournalFolders both go from the state folder's
 * "journal" to the temporary folders, and must stay in step, or a start would miss journals. The
 * SaveJournal that Begin returns owns the held file until End removes it.
 */
#include "SaveJournal.h"

#include "FileSystem.h"

namespace storage {
namespace {

namespace fs = std::filesystem;
namespace Store = platform::JournalStore;

// Only builds the path and makes nothing; without a state folder the callers go on to temporary
// folders.
std::optional<fs::path> StateSubfolder(const char* name)
{
    if (const std::optional<fs::path> state = Store::StateFolder())
        return *state / name;
    return std::nullopt;
}

// A journal file holding bytes in folder, made private where it is missing.
base::Result<std::unique_ptr<Store::HeldFile>> CreateIn(const fs::path& folder,
                                                        std::string_view bytes)
{
    if (base::Result<> made = Store::MakePrivateFolder(folder); !made)
        return made.error();
    return Store::CreateIn(folder, bytes);
}

} // namespace

base::Result<SaveJournal, JournalRefusal> SaveJournal::Begin(const JournalFormat::Journal& journal)
{
    const std::string bytes = JournalFormat::Encode(journal);
    JournalRefusal refusal{{}, base::Failure::Unexpected()};
    // Null sends Begin on to the next folder. Folder names add up while each failure replaces the
    // last: three folders failing leave three names and the third's error.
    const auto tryIn = [&](const fs::path& folder) -> std::unique_ptr<Store::HeldFile> {
        refusal.folders.push_back(platform::PathText(folder));
        base::Result<std::unique_ptr<Store::HeldFile>> file = CreateIn(folder, bytes);
        if (!file) {
            refusal.failure = file.error();
            return nullptr;
        }
        return std::move(*file);
    };
    // A folder that cannot take the journal (missing and not creatable, full, over quota) gives
    // way to the next; the write is refused only when none can.
    if (const std::optional<fs::path> folder = StateSubfolder("journal"))
        if (auto file = tryIn(*folder))
            return SaveJournal(std::move(file));
    for (const fs::path& folder : Store::TemporaryFolders())
        if (auto file = tryIn(folder))
            return SaveJournal(std::move(file));
    if (base::Result<fs::path> folder = Store::NewTemporaryFolder()) {
        if (auto file = tryIn(*folder))
            return SaveJournal(std::move(file));
    } else {
        // No folder was made, so only the reason changes and no name is added.
        refusal.failure = folder.error();
    }
    return refusal;
}

// Must be called on the object that was moved to: a moved-from one holds a null file_.
base::Result<> SaveJournal::End()
{
    return file_->Remove();
}

std::vector<fs::path> JournalFolders()
{
    // The state subfolder is listed unchecked, so it may not exist yet.
    std::vector<fs::path> folders;
    if (const std::optional<fs::path> folder = StateSubfolder("journal"))
        folders.push_back(*folder);
    for (const fs::path& folder : Store::TemporaryFolders())
        folders.push_back(folder);
    return folders;
}

base::Result<fs::path> KeptFolder()
{
    if (const std::optional<fs::path> folder = StateSubfolder("kept"))
        if (Store::MakePrivateFolder(*folder))
            return *folder;
    // Reached also when "kept" cannot be made; copies may then share a folder with journals.
    const std::vector<fs::path> temporary = Store::TemporaryFolders();
    if (!temporary.empty())
        return temporary.front();
    return Store::NewTemporaryFolder();
}

} // namespace storage
