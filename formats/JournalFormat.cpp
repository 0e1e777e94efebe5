#include "JournalFormat.h"

namespace JournalFormat {
namespace {

constexpr std::string_view kMagic{"dbsetup journal\x1A", 16};
constexpr std::uint32_t kVersion = 1;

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
        if (!Has(static_cast<std::size_t>(width)))
            return 0;
        std::uint64_t value = 0;
        for (int index = 0; index < width; ++index)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[position_++]))
                     << (8 * index);
        return value;
    }

    std::string_view Text()
    {
        const std::uint64_t length = Number(8);
        if (length > bytes_.size() || !Has(static_cast<std::size_t>(length)))
            return {};
        const std::string_view text = bytes_.substr(position_, static_cast<std::size_t>(length));
        position_ += text.size();
        return text;
    }

private:
    bool Has(std::size_t count)
    {
        ok_ = ok_ && bytes_.size() - position_ >= count;
        return ok_;
    }

    std::string_view bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

} // namespace

std::uint64_t Hash(std::string_view bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

std::string Encode(const Entry& entry)
{
    std::string bytes(kMagic);
    AppendNumber(bytes, kVersion, 4);
    AppendText(bytes, entry.target);
    AppendNumber(bytes, entry.volume, 8);
    AppendNumber(bytes, entry.file, 8);
    AppendNumber(bytes, entry.newSize, 8);
    AppendNumber(bytes, entry.newHash, 8);
    AppendText(bytes, entry.oldContent);
    AppendNumber(bytes, Hash(bytes), 8);
    return bytes;
}

std::optional<Entry> Decode(std::string_view bytes)
{
    if (!bytes.starts_with(kMagic))
        return std::nullopt;
    Reader reader(bytes.substr(kMagic.size()));
    if (reader.Number(4) != kVersion)
        return std::nullopt;
    Entry entry;
    entry.target = reader.Text();
    entry.volume = reader.Number(8);
    entry.file = reader.Number(8);
    entry.newSize = reader.Number(8);
    entry.newHash = reader.Number(8);
    entry.oldContent = reader.Text();
    const std::size_t checked = kMagic.size() + reader.Position();
    const std::uint64_t checksum = reader.Number(8);
    if (!reader.Ok() || checked + 8 != bytes.size() || checksum != Hash(bytes.substr(0, checked)))
        return std::nullopt;
    return entry;
}

} // namespace JournalFormat
