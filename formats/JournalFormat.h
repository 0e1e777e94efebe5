#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The journal of a save: for each file it writes, what the file held before and what it is to
// hold, kept until every file holds its new content, so that a save that was cut off (a kill, a
// crash, a power cut) can be put back as a whole at the next start. The journal names its files
// in a header with a checksum of its own, so that a journal whose contents were damaged still
// tells which files it was about.
namespace JournalFormat {

struct Entry
{
    // The file, as the system's own bytes name it (absolute, links resolved when the save began).
    std::string path;
    // The top of the file system the file was on, as the system names it: a later start that
    // finds the path on another file system (a share not mounted yet) does not take that file
    // for the one the journal was written for.
    std::string mountRoot;
    // Whether the file was there before the save: a file the save created is put back by
    // removing it.
    bool existed = false;
    std::string oldContent;
    std::string newContent;

    friend bool operator==(const Entry&, const Entry&) = default;
};

struct Journal
{
    std::vector<Entry> entries;
    friend bool operator==(const Journal&, const Journal&) = default;
};

std::string Encode(const Journal& journal);

// What a journal file holds: the whole journal; or, when only its header is whole, the paths of
// the files it was about; or nothing at all when not even that is (a file that is no journal of
// ours, a header cut short or changed).
struct Decoded
{
    std::optional<Journal> journal;
    std::vector<std::string> paths;
};
Decoded Decode(std::string_view bytes);

// Whether current is what an interrupted write of newContent over oldContent can leave in the
// file: each byte the new or the old one at its place (or zero past the old end, where the file
// grew and the system had not yet stored the bytes), the file as long as one of the two, or
// anywhere between them while the write had grown the file. The old and the new content
// themselves count too.
bool CanBeInterruptedWrite(std::string_view current, std::string_view oldContent,
                           std::string_view newContent);

} // namespace JournalFormat
