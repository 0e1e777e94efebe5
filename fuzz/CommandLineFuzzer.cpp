// Random command lines through the routines that take them apart to start the companion, with
// the Windows delimiters and the POSIX one: nothing may crash, the program part is a piece of
// the line, and the working directory a prefix of the program part.

#include "ArgumentSplitting.h"
#include "CommandLine.h"
#include "PathRules.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckPathRules(std::string_view path, std::string_view delimiters)
{
    const std::string_view name = PathRules::FileName(path, delimiters);
    Require(path.ends_with(name));
    Require(name.find_first_of(delimiters) == std::string_view::npos);
    Require(name.starts_with(PathRules::FileBaseName(path, delimiters)));
    const std::string directory = PathRules::PathDir(path, delimiters);
    Require(path.starts_with(directory));
    Require(directory.size() + name.size() <= path.size());
}

void CheckCommandLine(std::string_view line, std::string_view delimiters)
{
    const std::string program = CommandLine::ProgramPart(line);
    Require(line.find(program) != std::string_view::npos);
    const std::optional<std::string> directory = CommandLine::WorkingDirectory(line, delimiters);
    if (directory) {
        Require(!directory->empty());
        Require(program.starts_with(*directory));
    }
    CheckPathRules(line, delimiters);
    CheckPathRules(program, delimiters);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(bytes), size);
    CheckCommandLine(line, PathRules::kWindowsDelimiters);
    CheckCommandLine(line, "/");

    std::size_t total = 0;
    for (const std::string& argument : ArgumentSplitting::SplitArguments(line)) {
        Require(argument.find('"') == std::string::npos);
        total += argument.size();
    }
    Require(total <= line.size());
    return 0;
}
