#include "LockFileFormat.h"

#include <charconv>
#include <cstdio>

namespace LockFileFormat {
namespace {

constexpr std::string_view kFirstLine = "dbsetup save lock";

// A name as one line of the file: line breaks would end it early.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

template <class Number> bool Parse(std::string_view text, Number& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string Encode(const Holder& holder)
{
    char beat[32];
    std::snprintf(beat, sizeof beat, "%020llu", static_cast<unsigned long long>(holder.beat));
    return std::string(kFirstLine) + "\nuser=" + OneLine(holder.user) +
           "\ncomputer=" + OneLine(holder.computer) +
           "\nprocess=" + std::to_string(holder.process) + " " +
           std::to_string(holder.processStarted) + "\nsince=" + std::to_string(holder.since) +
           "\nbeat=" + beat + "\n";
}

std::optional<Holder> Decode(std::string_view bytes)
{
    if (!bytes.starts_with(kFirstLine) || !bytes.ends_with('\n'))
        return std::nullopt;
    Holder holder;
    int fields = 0;
    for (std::size_t at = kFirstLine.size() + 1; at < bytes.size();) {
        const std::size_t end = bytes.find('\n', at);
        const std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        bool ok = true;
        if (key == "user") {
            holder.user = value;
        } else if (key == "computer") {
            holder.computer = value;
        } else if (key == "process") {
            const std::size_t space = value.find(' ');
            ok = space != std::string_view::npos && Parse(value.substr(0, space), holder.process) &&
                 Parse(value.substr(space + 1), holder.processStarted);
        } else if (key == "since") {
            ok = Parse(value, holder.since);
        } else if (key == "beat") {
            ok = Parse(value, holder.beat);
        } else {
            continue; // a later version's field
        }
        if (!ok)
            return std::nullopt;
        ++fields;
    }
    if (fields != 5)
        return std::nullopt;
    return holder;
}

} // namespace LockFileFormat
