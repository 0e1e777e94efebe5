#include "PrivateProfile.h"

#include "CodePage1250.h"

#include <cstring>

namespace PrivateProfile {
namespace {

// The blanks of a file's lines: around names, values and '=', before '[' and ';'.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

bool IsSpace(char c)
{
    return c == ' ';
}

template <typename Predicate> std::string_view TrimLeft(std::string_view text, Predicate isBlank)
{
    std::size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    return text.substr(begin);
}

template <typename Predicate> std::string_view Trim(std::string_view text, Predicate isBlank)
{
    text = TrimLeft(text, isBlank);
    std::size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return text.substr(0, end);
}

std::string_view TrimLeft(std::string_view text)
{
    return TrimLeft(text, IsBlank);
}

std::string_view Trim(std::string_view text)
{
    return Trim(text, IsBlank);
}

// A section or key name as a read or write asks for it: only spaces are trimmed, so a tab or a
// vertical tab at its ends is part of the name and no line of the file can match it.
std::string_view RequestedName(std::string_view name)
{
    return Trim(name, IsSpace);
}

// The companion reads these files with the Windows functions, which match names regardless of
// case; we fold every letter of the code page, not only ASCII, so Czech names match as well.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (CodePage1250::ToUpper(static_cast<unsigned char>(a[i])) !=
            CodePage1250::ToUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Line
{
    std::size_t begin = 0;
    // Where the line's text ends for reading: at its break, or earlier at a NUL byte.
    std::size_t textEnd = 0;
    // Where the line break starts; the content's size for a last line without one.
    std::size_t breakBegin = 0;
    // Where the next line starts.
    std::size_t next = 0;

    bool HasBreak() const { return next > breakBegin; }
};

// Splits the content into lines ended by CRLF, LF or a lone CR.
class LineReader
{
public:
    explicit LineReader(std::string_view content) : content_(content) {}

    bool Next(Line& line)
    {
        if (position_ >= content_.size())
            return false;
        line.begin = position_;
        std::size_t end = position_;
        while (end < content_.size() && content_[end] != '\r' && content_[end] != '\n')
            ++end;
        line.breakBegin = end;
        const void* nul = std::memchr(content_.data() + line.begin, '\0', end - line.begin);
        line.textEnd =
            nul != nullptr
                ? static_cast<std::size_t>(static_cast<const char*>(nul) - content_.data())
                : end;
        if (end < content_.size())
            end += (content_[end] == '\r' && end + 1 < content_.size() && content_[end + 1] == '\n')
                       ? 2
                       : 1;
        line.next = position_ = end;
        return true;
    }

private:
    std::string_view content_;
    std::size_t position_ = 0;
};

enum class LineKind { Other, Section, Key };

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    // The trimmed section or key name.
    std::string_view name;
    // The trimmed value of a key line, quotes still on.
    std::string_view value;
    // Where the value part of a key line starts in the content: just after its first '='.
    std::size_t valueBegin = 0;
};

ParsedLine Parse(std::string_view content, const Line& line)
{
    ParsedLine parsed;
    const std::string_view text = TrimLeft(content.substr(line.begin, line.textEnd - line.begin));
    if (text.empty() || text.front() == ';')
        return parsed;
    if (text.front() == '[') {
        // Every line that starts with '[' is a header. Its name ends at the first ']', or at the
        // end of the line when there is none; whatever follows the ']' is ignored. "[]" names
        // the section with the empty name.
        parsed.kind = LineKind::Section;
        parsed.name = Trim(text.substr(1, text.find(']', 1) - 1));
        return parsed;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = Trim(text.substr(0, equals));
    parsed.value = Trim(text.substr(equals + 1));
    parsed.valueBegin = static_cast<std::size_t>(text.data() - content.data()) + equals + 1;
    return parsed;
}

std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool IsBlankLine(std::string_view content, const Line& line)
{
    for (std::size_t i = line.begin; i < line.breakBegin; ++i)
        if (!IsBlank(content[i]))
            return false;
    return true;
}

bool ContainsLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Where a key is in the file: only the first section of a name counts, and in it the first key
// of the name.
struct Location
{
    // The last non-blank line of the section, its header included; unset without the section.
    std::optional<Line> lastInSection;
    std::optional<Line> keyLine;
    ParsedLine key;
};

Location Find(std::string_view content, std::string_view section, std::string_view key)
{
    section = RequestedName(section);
    key = RequestedName(key);
    Location location;
    LineReader reader(content);
    Line line;
    bool inSection = false;
    while (reader.Next(line)) {
        const ParsedLine parsed = Parse(content, line);
        if (parsed.kind == LineKind::Section) {
            if (inSection)
                break;
            inSection = SameName(parsed.name, section);
            if (inSection)
                location.lastInSection = line;
        } else if (inSection) {
            if (parsed.kind == LineKind::Key && SameName(parsed.name, key)) {
                location.keyLine = line;
                location.key = parsed;
                break;
            }
            if (!IsBlankLine(content, line))
                location.lastInSection = line;
        }
    }
    return location;
}

std::optional<std::uint32_t> ParseDigits(std::string_view digits, unsigned base,
                                         std::uint32_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        if (value > (limit - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

} // namespace

std::optional<std::string> Read(std::string_view content, std::string_view section,
                                std::string_view key)
{
    const Location location = Find(content, section, key);
    if (!location.keyLine)
        return std::nullopt;
    return std::string(Unquote(location.key.value).substr(0, kMaxValueLength));
}

// Leading spaces (tabs are no blanks here), an optional sign, then decimal digits, or hexadecimal
// digits after "$" or "0x". Hexadecimal spells a 32-bit pattern, so "$FFFFFFFF" is -1, and a sign
// before it negates that pattern, as the classic integer conversion of these files does.
std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+')
        text.remove_prefix(1);

    if (text.starts_with('$') || text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(text.front() == '$' ? 1 : 2);
        const std::optional<std::uint32_t> pattern = ParseDigits(text, 16, 0xFFFFFFFFu);
        if (!pattern)
            return std::nullopt;
        return static_cast<std::int32_t>(negative ? 0u - *pattern : *pattern);
    }
    const std::optional<std::uint32_t> magnitude =
        ParseDigits(text, 10, negative ? 0x80000000u : 0x7FFFFFFFu);
    if (!magnitude)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? 0u - *magnitude : *magnitude);
}

bool IsUtf16(std::string_view content)
{
    return content.starts_with("\xFF\xFE");
}

bool IsWritableValue(std::string_view value)
{
    return !ContainsLineBreakOrNul(value);
}

bool IsWritable(std::string_view section, std::string_view key, std::string_view value)
{
    if (ContainsLineBreakOrNul(section) || ContainsLineBreakOrNul(key) || !IsWritableValue(value))
        return false;
    // A header's name ends at its first ']': a section named with one could never be read back.
    if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos)
        return false;
    // The file's lines are trimmed of tabs and vertical tabs too, the requested names only of
    // spaces: a name with one at its ends would be written where no read finds it.
    const std::string_view requestedSection = RequestedName(section);
    const std::string_view requestedKey = RequestedName(key);
    if (requestedSection != Trim(section) || requestedKey != Trim(key))
        return false;
    // A blank name would make "[ ]" or "=value": a section or a key dbsetup has no use for.
    if (requestedSection.empty() || requestedKey.empty())
        return false;
    return requestedKey.front() != ';' && requestedKey.front() != '[';
}

std::string Write(std::string_view content, std::string_view section, std::string_view key,
                  std::string_view value)
{
    const Location location = Find(content, section, key);
    if (location.keyLine) {
        // The value part runs from the first '=' to the line break; a NUL and what follows it on
        // the line were never readable and go with the old value.
        const std::size_t valueEnd = location.keyLine->breakBegin;
        std::string result;
        result.reserve(content.size() + value.size());
        result.append(content.substr(0, location.key.valueBegin));
        result.append(value);
        result.append(content.substr(valueEnd));
        return result;
    }

    const std::optional<Line>& lastInSection = location.lastInSection;
    const bool newSection = !lastInSection.has_value();
    const std::size_t insertAt = newSection ? content.size() : lastInSection->next;
    const bool needsBreak =
        newSection ? !content.empty() && content.back() != '\r' && content.back() != '\n'
                   : !lastInSection->HasBreak();
    std::string result;
    result.reserve(content.size() + section.size() + key.size() + value.size() + 10);
    result.append(content.substr(0, insertAt));
    if (needsBreak)
        result.append("\r\n");
    if (newSection)
        result.append("[").append(section).append("]\r\n");
    result.append(key).append("=").append(value).append("\r\n");
    result.append(content.substr(insertAt));
    return result;
}

} // namespace PrivateProfile
