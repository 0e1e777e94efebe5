#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The journal of a file written in place: what the file held before, kept until the new content
// is complete, so that a write that was killed half-way can be undone at the next start. A
// journal is whole or it is not ours: it ends in a checksum over everything before it.
namespace JournalFormat {

struct Entry
{
    // The file, as the system names it, and its identity there (volume and file number), so
    // that a journal never puts its content into another file that took the name since.
    std::string target;
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    std::string oldContent;
    // What the file holds once the write is complete: then there is nothing to undo.
    std::uint64_t newSize = 0;
    std::uint64_t newHash = 0;
};

// FNV-1a, 64 bits: enough to tell the new content from a torn write, not a defence against
// anyone who writes the file on purpose.
std::uint64_t Hash(std::string_view bytes);

std::string Encode(const Entry& entry);

// nullopt for anything that is not a whole journal: a torn one, another file, another version.
std::optional<Entry> Decode(std::string_view bytes);

} // namespace JournalFormat
