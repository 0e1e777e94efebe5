#include "CommandLineParts.h"

#include "ArgumentSplitting.h"
#include "Cp1250.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Arguments = std::vector<std::string>;

struct TailCase
{
    std::string commandLine;
    std::string arguments;
};

const TailCase kTailCases[] = {
    {R"("C:\Program Files\Firma\dbsetup.exe")", ""},
    {R"("C:\Program Files\Firma\dbsetup.exe" "C:\Apps\companion.exe /x")",
     R"("C:\Apps\companion.exe /x")"},
    {R"(C:\Firma\dbsetup.exe a  "b c"  )", R"(a  "b c"  )"},
    // Quotes group anywhere in the name, as they do for the program's own arguments.
    {R"(C:\"My Apps"\dbsetup.exe x)", "x"},
    {R"("C:\Firma\dbsetup.exe"x y)", "y"},
    {"\"C:\\Firma\\dbsetup.exe\"\t\t x", "x"},
    {R"("C:\Firma\dbsetup.exe)", ""},
    {"  dbsetup.exe \"\" č"_cp1250, "\"\" č"_cp1250},
    {"", ""},
    {"   ", ""},
};

std::wstring Widened(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Started again as "<its path> <tail>", the program splits its arguments as it does now.
TEST(CommandLineParts, TheArgumentsAfterTheProgramNameKeepEveryArgument)
{
    for (const TailCase& row : kTailCases) {
        SCOPED_TRACE(row.commandLine);
        const std::string_view tail = CommandLineParts::ArgumentsAfterProgramName(row.commandLine);
        EXPECT_EQ(tail, row.arguments);

        Arguments now = ArgumentSplitting::SplitArguments(row.commandLine);
        Arguments again = ArgumentSplitting::SplitArguments(
            R"("C:\Program Files\Firma\dbsetup.exe" )" + std::string(tail));
        if (!now.empty())
            now.erase(now.begin());
        again.erase(again.begin());
        EXPECT_EQ(again, now);
    }
}

TEST(CommandLineParts, TheSystemsWideCommandLineIsCutAtTheSamePlace)
{
    for (const TailCase& row : kTailCases) {
        if (std::any_of(row.commandLine.begin(), row.commandLine.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            continue;
        SCOPED_TRACE(row.commandLine);
        EXPECT_EQ(CommandLineParts::ArgumentsAfterProgramName(Widened(row.commandLine)),
                  Widened(row.arguments));
    }
}

struct AppendCase
{
    std::string arguments;
    Arguments split;
};

const AppendCase kAppendCases[] = {
    {"", {"", "--m"}},
    {"   ", {"", "--m"}},
    {R"("C:\Apps\companion.exe /x")", {R"(C:\Apps\companion.exe /x)", "--m"}},
    {R"(a  "b c"  )", {"a", "b c", "--m"}},
    {R"("")", {"", "--m"}},
    // A quote left open would take the new argument in.
    {R"("C:\Apps\companion.exe /x)", {R"(C:\Apps\companion.exe /x)", "--m"}},
    {R"(a "b)", {"a", "b", "--m"}},
    {R"(")", {"", "--m"}},
    {"x \"č"_cp1250, {"x", "č"_cp1250, "--m"}},
};

// A program started again with one argument more gets the arguments it had, then that one; the
// first argument, the companion's command line, stays first.
TEST(CommandLineParts, AnArgumentAppendedComesAfterEveryArgumentThereWas)
{
    for (const AppendCase& row : kAppendCases) {
        SCOPED_TRACE(row.arguments);
        const std::string appended = CommandLineParts::WithArgumentAppended(row.arguments, "--m");
        Arguments split =
            ArgumentSplitting::SplitArguments(R"("C:\Firma\dbsetup.exe" )" + appended);
        split.erase(split.begin());
        EXPECT_EQ(split, row.split);
        if (std::all_of(row.arguments.begin(), row.arguments.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            EXPECT_EQ(CommandLineParts::WithArgumentAppended(Widened(row.arguments), L"--m"),
                      Widened(appended));
        }
    }
}

struct ReadingCase
{
    std::string commandLine;
    std::vector<ProgramReading> readings;
};

const ReadingCase kReadingCases[] = {
    {R"(C:\Apps\tool.exe)", {{R"(C:\Apps\tool.exe)", ""}}},
    // Unquoted blanks: each may end the program's path, tried from the left.
    {R"(C:\Program Files\Firma\app.exe /x  "a b")",
     {{R"(C:\Program)", R"(Files\Firma\app.exe /x  "a b")"},
      {R"(C:\Program Files\Firma\app.exe)", R"(/x  "a b")"},
      {R"(C:\Program Files\Firma\app.exe /x)", R"("a b")"},
      {R"(C:\Program Files\Firma\app.exe /x  "a)", R"(b")"},
      {R"(C:\Program Files\Firma\app.exe /x  "a b")", ""}}},
    {"tool.exe\t-x ", {{"tool.exe", "-x "}, {"tool.exe\t-x", ""}}},
    {"  tool.exe", {{"tool.exe", ""}}},
    // A quoted path is the program, whole; without its closing quote it runs to the end.
    {R"("C:\My Apps\tool.exe" -x "a b")", {{R"(C:\My Apps\tool.exe)", R"(-x "a b")"}}},
    {R"("C:\My Apps\tool.exe"-x)", {{R"(C:\My Apps\tool.exe)", "-x"}}},
    {R"("C:\My Apps\tool.exe)", {{R"(C:\My Apps\tool.exe)", ""}}},
    {R"("" -x)", {{"", "-x"}}},
    {"", {}},
    {" \t ", {}},
};

TEST(CommandLineParts, ProgramReadingsInTheOrderWindowsTriesThem)
{
    for (const ReadingCase& row : kReadingCases) {
        SCOPED_TRACE(row.commandLine);
        EXPECT_EQ(CommandLineParts::ProgramReadings(row.commandLine), row.readings);
    }
}

} // namespace
