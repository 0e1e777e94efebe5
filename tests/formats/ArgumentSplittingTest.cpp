#include "ArgumentSplitting.h"

#include <gtest/gtest.h>

namespace {

using Arguments = std::vector<std::string>;

struct SplitCase
{
    std::string_view commandLine;
    Arguments arguments;
};

const SplitCase kSplitCases[] = {
    {"", {}},
    {"   ", {}},
    {"a b  c", {"a", "b", "c"}},
    {"  a  ", {"a"}},
    {R"(C:\App\App.exe /x)", {R"(C:\App\App.exe)", "/x"}},
    {R"("C:\App\App.exe /x")", {R"(C:\App\App.exe /x)"}},
    // Every control character separates, unless quoted.
    {"a\tb\r\nc\x01z", {"a", "b", "c", "z"}},
    {std::string_view("a\0b", 3), {"a", "b"}},
    {"\"a\tb\" c", {"a\tb", "c"}},
    {R"(pre"fix mid"post x)", {"prefix midpost", "x"}},
    {R"(a "" b)", {"a", "", "b"}},
    {R"("open quote)", {"open quote"}},
    // Bytes above 0x7F are characters, the no-break space A0 included.
    {"\xE8\xA0x \x9A", {"\xE8\xA0x", "\x9A"}},
};

TEST(ArgumentSplitting, BlanksSeparateAndQuotesGroup)
{
    for (const SplitCase& row : kSplitCases) {
        SCOPED_TRACE(row.commandLine);
        EXPECT_EQ(ArgumentSplitting::SplitArguments(row.commandLine), row.arguments);
    }
}

} // namespace
