#pragma once

#include "JournalStore.h"
#include "TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

// This user's journal folders for one test: a state folder of its own (XDG_STATE_HOME), and the
// private folders in /var/tmp that journals went to when the state folder could not take them,
// left as the test found them.
class JournalFolders
{
public:
    JournalFolders() : before_(platform::JournalStore::TemporaryFolders())
    {
        ::setenv("XDG_STATE_HOME", (state_.Path() / "state").c_str(), 1);
    }
    ~JournalFolders()
    {
        for (const std::filesystem::path& made : platform::JournalStore::TemporaryFolders())
            if (std::find(before_.begin(), before_.end(), made) == before_.end())
                std::filesystem::remove_all(made);
    }
    JournalFolders(const JournalFolders&) = delete;
    JournalFolders& operator=(const JournalFolders&) = delete;

    // A folder of the state folder: "journal", "kept".
    std::filesystem::path State(const char* name) const
    {
        return state_.Path() / "state" / "dbsetup" / name;
    }

private:
    TempFolder state_;
    std::vector<std::filesystem::path> before_;
};
