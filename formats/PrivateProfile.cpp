#include "PrivateProfile.h"

#include "CodePage1250.h"
#include "PrivateProfile.h"

#include <cstring>

namespace PrivateProfile {
namespace {

// The rules read a file's text as a run of characters: the bytes of a file in the code page, or
// the code units of one in UTF-16 (Char is char or char16_t). Every character they look for is
// ASCII, which both spell alike.
template <typename Char> using Text = std::basic_string_view<Char>;

// The blanks of a file's lines: around names, values and '=', before '[' and ';'.
template <typename Char> bool IsBlank(Char c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

template <typename Char> bool IsSpace(Char c)
{
    return c == ' ';
}

template <typename Char, typename Predicate> Text<Char> TrimLeft(Text<Char> text, Predicate isBlank)
{
    std::size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    return text.substr(begin);
}

template <typename Char, typename Predicate> Text<Char> Trim(Text<Char> text, Predicate isBlank)
{
    text = TrimLeft(text, isBlank);
    std::size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return text.substr(0, end);
}

template <typename Char> Text<Char> TrimLeft(Text<Char> text)
{
    return TrimLeft(text, IsBlank<Char>);
}

template <typename Char> Text<Char> Trim(Text<Char> text)
{
    return Trim(text, IsBlank<Char>);
}

// A section or key name as a read or write asks for it: only spaces are trimmed, so a tab or a
// vertical tab at its ends is part of the name and no line of the file can match it.
template <typename Char> Text<Char> RequestedName(Text<Char> name)
{
    return Trim(name, IsSpace<Char>);
}

// The companion reads these files with the Windows functions, which match names regardless of
// case; we fold every letter of the code page, not only ASCII, so Czech names match as well.
unsigned char Folded(char c)
{
    return CodePage1250::ToUpper(static_cast<unsigned char>(c));
}

// In a file in UTF-16, a character the code page holds folds as its byte does; any other one
// matches only itself.
char16_t Folded(char16_t unit)
{
    const std::optional<unsigned char> byte = CodePage1250::FromUnicode(unit);
    return byte ? CodePage1250::ToUnicode(CodePage1250::ToUpper(*byte)) : unit;
}

template <typename Char> bool SameName(Text<Char> a, Text<Char> b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i]))
            return false;
    return true;
}

// A line of the text, by the positions of its characters.
struct Line
{
    std::size_t begin = 0;
    // Where the line's text ends for reading: at its break, or earlier at a NUL.
    std::size_t textEnd = 0;
    // Where the line break starts; the text's size for a last line without one.
    std::size_t breakBegin = 0;
    // Where the next line starts.
    std::size_t next = 0;

    bool HasBreak() const { return next > breakBegin; }
};

// Splits the text into lines ended by CRLF, LF or a lone CR.
template <typename Char> class LineReader
{
public:
    explicit LineReader(Text<Char> content) : content_(content) {}

    bool Next(Line& line)
    {
        if (position_ >= content_.size())
            return false;
        line.begin = position_;
        std::size_t end = position_;
        while (end < content_.size() && content_[end] != '\r' && content_[end] != '\n')
            ++end;
        line.breakBegin = end;
        const std::size_t nul = content_.substr(line.begin, end - line.begin).find(Char{});
        line.textEnd = nul != Text<Char>::npos ? line.begin + nul : end;
        if (end < content_.size())
            end += (content_[end] == '\r' && end + 1 < content_.size() && content_[end + 1] == '\n')
                       ? 2
                       : 1;
        line.next = position_ = end;
        return true;
    }

private:
    Text<Char> content_;
    std::size_t position_ = 0;
};

enum class LineKind { Other, Section, Key };

template <typename Char> struct ParsedLine
{
    LineKind kind = LineKind::Other;
    // The trimmed section or key name.
    Text<Char> name;
    // The trimmed value of a key line, quotes still on.
    Text<Char> value;
    // Where the value part of a key line starts in the text: just after its first '='.
    std::size_t valueBegin = 0;
};

template <typename Char> ParsedLine<Char> Parse(Text<Char> content, const Line& line)
{
    ParsedLine<Char> parsed;
    const Text<Char> text = TrimLeft(content.substr(line.begin, line.textEnd - line.begin));
    if (text.empty() || text.front() == ';')
        return parsed;
    if (text.front() == '[') {
        // Every line that starts with '[' is a header. Its name ends at the first ']', or at the
        // end of the line when there is none; whatever follows the ']' is ignored. "[]" names
        // the section with the empty name.
        parsed.kind = LineKind::Section;
        parsed.name = Trim(text.substr(1, text.find(Char(']'), 1) - 1));
        return parsed;
    }
    const std::size_t equals = text.find(Char('='));
    if (equals == Text<Char>::npos)
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = Trim(text.substr(0, equals));
    parsed.value = Trim(text.substr(equals + 1));
    parsed.valueBegin = static_cast<std::size_t>(text.data() - content.data()) + equals + 1;
    return parsed;
}

template <typename Char> Text<Char> Unquote(Text<Char> value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

template <typename Char> bool IsBlankLine(Text<Char> content, const Line& line)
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
template <typename Char> struct Location
{
    // The last non-blank line of the section, its header included; unset without the section.
    std::optional<Line> lastInSection;
    std::optional<Line> keyLine;
    ParsedLine<Char> key;
};

template <typename Char> Location<Char> Find(Text<Char> content, Text<Char> section, Text<Char> key)
{
    section = RequestedName(section);
    key = RequestedName(key);
    Location<Char> location;
    LineReader<Char> reader(content);
    Line line;
    bool inSection = false;
    while (reader.Next(line)) {
        const ParsedLine<Char> parsed = Parse(content, line);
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

// What a write changes: the characters from begin to end give way to text.
template <typename Char> struct Edit
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::basic_string<Char> text;
};

template <typename Char> void AppendAscii(std::basic_string<Char>& text, std::string_view ascii)
{
    for (const char c : ascii)
        text += static_cast<Char>(c);
}

// What a read of the key found gives: its value, one pair of outer quotes gone, cut to the length
// Windows reads.
template <typename Char> Text<Char> ReadValue(const Location<Char>& location)
{
    return Unquote(location.key.value).substr(0, kMaxValueLength);
}

// The edit that writes value under key in section; nothing when keepRead and the key reads as
// value already.
template <typename Char>
std::optional<Edit<Char>> EditOf(Text<Char> content, Text<Char> section, Text<Char> key,
                                 Text<Char> value, bool keepRead = false)
{
    const Location<Char> location = Find(content, section, key);
    if (keepRead && location.keyLine && ReadValue(location) == value)
        return std::nullopt;
    if (location.keyLine) {
        // The value part runs from the first '=' to the line break; a NUL and what follows it on
        // the line were never readable and go with the old value.
        return Edit<Char>{location.key.valueBegin, location.keyLine->breakBegin,
                          std::basic_string<Char>(value)};
    }

    const std::optional<Line>& lastInSection = location.lastInSection;
    const bool newSection = !lastInSection.has_value();
    const std::size_t insertAt = newSection ? content.size() : lastInSection->next;
    const bool needsBreak =
        newSection ? !content.empty() && content.back() != '\r' && content.back() != '\n'
                   : !lastInSection->HasBreak();
    Edit<Char> edit{insertAt, insertAt, {}};
    edit.text.reserve(section.size() + key.size() + value.size() + 10);
    if (needsBreak)
        AppendAscii(edit.text, "\r\n");
    if (newSection) {
        AppendAscii(edit.text, "[");
        edit.text.append(section);
        AppendAscii(edit.text, "]\r\n");
    }
    edit.text.append(key);
    AppendAscii(edit.text, "=");
    edit.text.append(value);
    AppendAscii(edit.text, "\r\n");
    return edit;
}

// content with the bytes from begin to end replaced by text.
std::string Spliced(std::string_view content, std::size_t begin, std::size_t end,
                    std::string_view text)
{
    std::string result;
    result.reserve(content.size() - (end - begin) + text.size());
    result.append(content.substr(0, begin));
    result.append(text);
    result.append(content.substr(end));
    return result;
}

// The profile functions read and write a file that starts with the byte-order mark of UTF-16
// little-endian (Notepad's "Unicode") in UTF-16; the ANSI functions convert its names and values
// from and to the code page. Only this mark: a file that starts with FE FF, the big-endian one,
// Windows reads and writes as one in the code page like any other (its lines are cut at their
// NUL bytes, and a write adds lines in the code page), although Wine takes it for UTF-16
// big-endian.
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

bool IsUtf16(std::string_view content)
{
    return content.starts_with(kUtf16Mark);
}

// The code units after the mark. An odd last byte is no unit: reads never see it, and writes
// keep it as the file's last byte (Wine makes a character of it, and a line when it writes).
std::u16string Utf16Units(std::string_view content)
{
    std::u16string units((content.size() - kUtf16Mark.size()) / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::size_t at = kUtf16Mark.size() + 2 * i;
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(content[at]) |
                                         static_cast<unsigned char>(content[at + 1]) << 8);
    }
    return units;
}

std::string Utf16Bytes(std::u16string_view units)
{
    std::string bytes;
    bytes.reserve(2 * units.size());
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Where the unit at index starts in the file's bytes.
std::size_t Utf16Offset(std::size_t index)
{
    return kUtf16Mark.size() + 2 * index;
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
    if (IsUtf16(content)) {
        const std::u16string units = Utf16Units(content);
        const Location<char16_t> location =
            Find<char16_t>(units, CodePage1250::ToUnicode(section), CodePage1250::ToUnicode(key));
        if (!location.keyLine)
            return std::nullopt;
        // GetPrivateProfileStringA gives '?' for each code unit the code page cannot hold ("??"
        // for a character beyond U+FFFF); but Wine, as the Windows conversion it follows, first
        // turns some characters into a look-alike the code page holds (U+0100 Ā reads as A).
        // dbsetup has no table of those look-alikes: every unit the code page lacks reads as '?'.
        return CodePage1250::FromUnicodeOrReplaced(ReadValue(location));
    }
    const Location<char> location = Find(content, section, key);
    if (!location.keyLine)
        return std::nullopt;
    return std::string(ReadValue(location));
}

std::optional<std::string_view> SectionText(std::string_view content, std::string_view section)
{
    if (IsUtf16(content))
        return std::nullopt;
    section = RequestedName(section);
    LineReader<char> reader(content);
    Line line;
    std::optional<std::size_t> begin;
    while (reader.Next(line)) {
        const ParsedLine<char> parsed = Parse(content, line);
        if (parsed.kind != LineKind::Section)
            continue;
        if (begin)
            return content.substr(*begin, line.begin - *begin);
        if (SameName(parsed.name, section))
            begin = line.begin;
    }
    if (begin)
        return content.substr(*begin);
    return std::nullopt;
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

static std::optional<std::string> WriteChanged(std::string_view content, std::string_view section,
                                               std::string_view key, std::string_view value,
                                               bool keepRead)
{
    if (IsUtf16(content)) {
        const std::u16string units = Utf16Units(content);
        // A value read from a file in UTF-16 reads as what the code page makes of it.
        const std::u16string wanted = CodePage1250::ToUnicode(value);
        const std::optional<Edit<char16_t>> edit =
            EditOf<char16_t>(units, CodePage1250::ToUnicode(section), CodePage1250::ToUnicode(key),
                             wanted, keepRead);
        if (!edit)
            return std::nullopt;
        return Spliced(content, Utf16Offset(edit->begin), Utf16Offset(edit->end),
                       Utf16Bytes(edit->text));
    }
    const std::optional<Edit<char>> edit = EditOf(content, section, key, value, keepRead);
    if (!edit)
        return std::nullopt;
    return Spliced(content, edit->begin, edit->end, edit->text);
}

std::string Write(std::string_view content, std::string_view section, std::string_view key,
                  std::string_view value)
{
    return *WriteChanged(content, section, key, value, false);
}

std::optional<std::string> WriteUnlessRead(std::string_view content, std::string_view section,
                                           std::string_view key, std::string_view value)
{
    return WriteChanged(content, section, key, value, true);
}

} // namespace PrivateProfile
