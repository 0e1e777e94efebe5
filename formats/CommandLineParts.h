#pragma once

#include <string>
#include <string_view>
#include <vector>

// How a Windows command line divides into a program and its arguments, as pure functions over the
// text, so that they hold the same on every platform.

// One way of reading a command line as a program and its arguments.
struct ProgramReading
{
    // The program's path, without quotes.
    std::string program;
    // The rest of the line, unchanged but for the blanks that separate it from the program.
    std::string arguments;

    friend bool operator==(const ProgramReading&, const ProgramReading&) = default;
};

namespace CommandLineParts {

// What follows the program's own name in a command line and the blanks after it, unchanged. The
// name ends where ArgumentSplitting::SplitArguments ends the first word (at a blank or control
// character outside double quotes), so a program started again as "<its path> " + this text gets
// the arguments it has now, word for word.
std::string_view ArgumentsAfterProgramName(std::string_view commandLine);
std::wstring_view ArgumentsAfterProgramName(std::wstring_view commandLine);

// arguments (ArgumentsAfterProgramName) with one more after them: a program started again as
// "<its path> " + this text gets the arguments it has now, word for word, and then argument, which
// holds no blank, control character or quote. A quote that arguments leave open is closed first,
// or the new argument would join the last one; where there are no arguments, an empty first one
// ("") comes before it, since the first argument is the companion's command line.
std::string WithArgumentAppended(std::string_view arguments, std::string_view argument);
std::wstring WithArgumentAppended(std::wstring_view arguments, std::wstring_view argument);

// The readings under which Windows looks for the program of a command line, in its order (as
// CreateProcess does without an application name). A line that starts with a double quote names
// the program up to the closing quote, or to the end without one. Otherwise each blank (space or
// tab) in turn may end the program's path, as long as no file is found: an unquoted
// "C:\Program Files\Firma\app.exe /x" reads first as "C:\Program" with the arguments
// "Files\Firma\app.exe /x", then as "C:\Program Files\Firma\app.exe" with "/x". Blanks before the
// program are passed over; a blank line has no reading.
std::vector<ProgramReading> ProgramReadings(std::string_view commandLine);

} // namespace CommandLineParts
