#include "CommandLine.h"

#include "PathRules.h"

#include <gtest/gtest.h>

namespace {

struct StartCase
{
    std::string_view commandLine;
    std::string_view programPart;
    std::optional<std::string> workingDirectory;
};

const StartCase kStartCases[] = {
    {R"(C:\Apps\tool.exe -x)", R"(C:\Apps\tool.exe)", R"(C:\Apps)"},
    {R"(C:\tool.exe)", R"(C:\tool.exe)", "C:"},
    // No directory: the process starts in ours.
    {"tool.exe -x", "tool.exe", std::nullopt},
    {R"(C:\My Apps\tool.exe)", R"(C:\My)", "C:"},
    // A single final blank changes nothing.
    {R"(C:\Apps\tool.exe )", R"(C:\Apps\tool.exe )", R"(C:\Apps)"},
    {R"( C:\Apps\tool.exe)", "", std::nullopt},
    {"\t\t", "\t\t", std::nullopt},
    {R"(\\server\share\tool.exe a)", R"(\\server\share\tool.exe)", R"(\\server\share)"},
    // A quoted program path is taken whole and without its quotes.
    {R"("C:\Apps\tool.exe" -x)", R"(C:\Apps\tool.exe)", R"(C:\Apps)"},
    {R"("C:\My Apps\tool.exe" "a 1")", R"(C:\My Apps\tool.exe)", R"(C:\My Apps)"},
    {R"("C:\My Apps\tool.exe)", R"(C:\My Apps\tool.exe)", R"(C:\My Apps)"},
    {R"("tool.exe" -x)", "tool.exe", std::nullopt},
    {R"("" -x)", "", std::nullopt},
    // Only a quote at the very start groups.
    {R"(C:\Apps\"my tool".exe)", R"(C:\Apps\"my)", R"(C:\Apps)"},
};

TEST(CommandLine, ProgramPartAndWorkingDirectory)
{
    for (const StartCase& row : kStartCases) {
        SCOPED_TRACE(row.commandLine);
        EXPECT_EQ(CommandLine::ProgramPart(row.commandLine), row.programPart);
        EXPECT_EQ(CommandLine::WorkingDirectory(row.commandLine, PathRules::kWindowsDelimiters),
                  row.workingDirectory);
    }
}

} // namespace
