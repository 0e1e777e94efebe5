#include "JournalFormat.h"

#include <algorithm>

namespace JournalFormat {
namespace {

constexpr std::string_view kMagic{"dbsetup journal\x1A", 16};
// Version 1 kept one file and only a checksum of its new content.
constexpr std::uint32_t kVersion = 2;

// FNV-1a, 64 bits: enough to find a journal damaged on the disk, not a defence against anyone who
// writes it on purpose (only its owner can).
std::uint64_t Checksum(std::string_view bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

void AppendNumber(std::string& bytes, std::uint64_t value, int width)
{
    for (int index = 0; index < width; ++index)
        bytes.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
}

void AppendText(std::string& bytes, std::string_view text)
{
    AppendNumber(bytes, text.size(), 8);
    bytes.append(text);
}

// Reads the fields of a journal front to back; once a field is missing, every later one is too.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    std::size_t Position() const { return position_; }

    std::uint64_t Number(int width)
    {
        if (!Has(static_cast<std::uint64_t>(width)))
            return 0;
        std::uint64_t value = 0;
        for (int index = 0; index < width; ++index)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[position_++]))
                     << (8 * index);
        return value;
    }

    std::string_view Bytes(std::uint64_t length)
    {
        if (!Has(length))
            return {};
        const std::string_view bytes = bytes_.substr(position_, static_cast<std::size_t>(length));
        position_ += bytes.size();
        return bytes;
    }

    std::string_view Text() { return Bytes(Number(8)); }

private:
    bool Has(std::uint64_t count)
    {
        ok_ = ok_ && bytes_.size() - position_ >= count;
        return ok_;
    }

    std::string_view bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

struct Header
{
    std::vector<Entry> entries; // without their contents
    std::vector<std::uint64_t> oldSizes;
    std::vector<std::uint64_t> newSizes;
};

std::optional<Header> DecodeHeader(Reader& reader)
{
    Header header;
    const std::uint64_t count = reader.Number(4);
    for (std::uint64_t index = 0; index < count && reader.Ok(); ++index) {
        Entry entry;
        entry.path = reader.Text();
        entry.mountRoot = reader.Text();
        entry.existed = reader.Number(1) != 0;
        header.oldSizes.push_back(reader.Number(8));
        header.newSizes.push_back(reader.Number(8));
        header.entries.push_back(std::move(entry));
    }
    if (!reader.Ok())
        return std::nullopt;
    return header;
}

} // namespace

std::string Encode(const Journal& journal)
{
    std::string bytes(kMagic);
    AppendNumber(bytes, kVersion, 4);
    AppendNumber(bytes, journal.entries.size(), 4);
    for (const Entry& entry : journal.entries) {
        AppendText(bytes, entry.path);
        AppendText(bytes, entry.mountRoot);
        AppendNumber(bytes, entry.existed ? 1 : 0, 1);
        AppendNumber(bytes, entry.oldContent.size(), 8);
        AppendNumber(bytes, entry.newContent.size(), 8);
    }
    AppendNumber(bytes, Checksum(bytes), 8);
    const std::size_t body = bytes.size();
    for (const Entry& entry : journal.entries)
        bytes.append(entry.oldContent).append(entry.newContent);
    AppendNumber(bytes, Checksum(std::string_view(bytes).substr(body)), 8);
    return bytes;
}

Decoded Decode(std::string_view bytes)
{
    Decoded decoded;
    if (!bytes.starts_with(kMagic))
        return decoded;
    Reader reader(bytes.substr(kMagic.size()));
    if (reader.Number(4) != kVersion)
        return decoded;
    std::optional<Header> header = DecodeHeader(reader);
    const std::size_t headerEnd = kMagic.size() + reader.Position();
    if (!header || reader.Number(8) != Checksum(bytes.substr(0, headerEnd)) || !reader.Ok())
        return decoded;
    for (const Entry& entry : header->entries)
        decoded.paths.push_back(entry.path);

    const std::size_t bodyBegin = kMagic.size() + reader.Position();
    for (std::size_t index = 0; index < header->entries.size(); ++index) {
        header->entries[index].oldContent = reader.Bytes(header->oldSizes[index]);
        header->entries[index].newContent = reader.Bytes(header->newSizes[index]);
    }
    const std::size_t bodyEnd = kMagic.size() + reader.Position();
    const std::uint64_t checksum = reader.Number(8);
    if (!reader.Ok() || kMagic.size() + reader.Position() != bytes.size() ||
        checksum != Checksum(bytes.substr(bodyBegin, bodyEnd - bodyBegin)))
        return decoded;
    decoded.journal = Journal{std::move(header->entries)};
    return decoded;
}

bool CanBeInterruptedWrite(std::string_view current, std::string_view oldContent,
                           std::string_view newContent)
{
    const std::size_t shorter = std::min(oldContent.size(), newContent.size());
    const std::size_t longer = std::max(oldContent.size(), newContent.size());
    if (current.size() < shorter || current.size() > longer)
        return false;
    for (std::size_t at = 0; at < current.size(); ++at) {
        const char byte = current[at];
        const bool isNew = at < newContent.size() && byte == newContent[at];
        const bool isOld = at < oldContent.size() ? byte == oldContent[at] : byte == '\0';
        if (!isNew && !isOld)
            return false;
    }
    return true;
}

} // namespace JournalFormat
