/*
 * Divides command lines by scanning their text: past the program's name, up to a new last
 * argument, or at each place where the program's path may end. The first two share templates for
 * narrow and wide text and track quotes throughout; the readings heed a quote only at the start of
 * the line and split at spaces and tabs alone.
 */
#include "CommandLineParts.h"

#include <type_traits>

namespace CommandLineParts {
namespace {

// The separators of SplitArguments: blanks and control characters.
template <class Char> bool Separates(Char c)
{
    // Unsigned, since a negative char, such as E1 where char is signed, would otherwise count as a
    // separator.
    return static_cast<std::make_unsigned_t<Char>>(c) <= ' ';
}

template <class Char>
std::basic_string_view<Char> AfterProgramName(std::basic_string_view<Char> commandLine)
{
    std::size_t i = 0;
    while (i < commandLine.size() && Separates(commandLine[i]))
        ++i;
    bool quoted = false;
    for (; i < commandLine.size() && (quoted || !Separates(commandLine[i])); ++i) {
        if (commandLine[i] == '"')
            quoted = !quoted;
    }
    while (i < commandLine.size() && Separates(commandLine[i]))
        ++i;
    // A view into the caller's text, valid only as long as that text.
    return commandLine.substr(i);
}

template <class Char>
std::basic_string<Char> AppendedArgument(std::basic_string_view<Char> arguments,
                                         std::basic_string_view<Char> argument)
{
    std::basic_string<Char> line(arguments);
    bool any = false;
    bool quoted = false;
    // An open quote is itself no separator, so at most one of the two repairs below applies: "a b
    // with /x becomes "a b" /x, and empty arguments become "" /x.
    for (const Char c : arguments) {
        any = any || !Separates(c);
        if (c == '"')
            quoted = !quoted;
    }
    if (quoted)
        line += Char('"');
    if (!any)
        line += {Char('"'), Char('"')};
    line += Char(' ');
    line += argument;
    return line;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string WithoutLeadingBlanks(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    return std::string(text.substr(start));
}

} // namespace

std::string_view ArgumentsAfterProgramName(std::string_view commandLine)
{
    return AfterProgramName(commandLine);
}

std::wstring_view ArgumentsAfterProgramName(std::wstring_view commandLine)
{
    return AfterProgramName(commandLine);
}

std::string WithArgumentAppended(std::string_view arguments, std::string_view argument)
{
    return AppendedArgument(arguments, argument);
}

std::wstring WithArgumentAppended(std::wstring_view arguments, std::wstring_view argument)
{
    return AppendedArgument(arguments, argument);
}

std::vector<ProgramReading> ProgramReadings(std::string_view commandLine)
{
    const std::string line = WithoutLeadingBlanks(commandLine);
    if (line.empty())
        return {};
    if (line.front() == '"') {
        const std::size_t closing = line.find('"', 1);
        if (closing == std::string::npos)
            return {{line.substr(1), std::string()}};
        return {{line.substr(1, closing - 1), WithoutLeadingBlanks(line.substr(closing + 1))}};
    }
    std::vector<ProgramReading> readings;
    // The line starts with no blank, so every blank here has a character before it.
    for (std::size_t i = 1; i < line.size(); ++i) {
        // Only the first blank of a run ends a path, so two blanks in a row do not yield a second
        // reading with a trailing blank.
        if (IsBlank(line[i]) && !IsBlank(line[i - 1]))
            readings.push_back({line.substr(0, i), WithoutLeadingBlanks(line.substr(i))});
    }
    // After a final blank the loop has already given the whole path with empty arguments: "app "
    // yields just "app".
    if (!IsBlank(line.back()))
        readings.push_back({line, std::string()});
    return readings;
}

} // namespace CommandLineParts
