#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The lock file a save keeps beside the files it writes, readable by people and by every dbsetup
// on every computer that reaches the folder: who holds it, on which computer, since when, and a
// beat its holder counts up while it lives, so that one on another computer can tell a lock whose
// holder died from one that is still held.
namespace LockFileFormat {

struct Holder
{
    std::string user;     // UTF-8
    std::string computer; // as the system names it
    std::uint64_t process = 0;
    std::uint64_t processStarted = 0;
    std::int64_t since = 0; // seconds since 1970, UTC
    std::uint64_t beat = 0;

    friend bool operator==(const Holder&, const Holder&) = default;
};

// Every beat has the same length, so that a beat rewrites the file without changing its size.
std::string Encode(const Holder& holder);

// nullopt for anything that is not a whole lock file of ours (one still being written, another
// program's file).
std::optional<Holder> Decode(std::string_view bytes);

} // namespace LockFileFormat
