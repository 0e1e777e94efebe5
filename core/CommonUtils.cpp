#include "CommonUtils.h"

#include "CommandLine.h"
#include "PathRules.h"
#include "Platform.h"

#include <utility>

namespace CommonUtils {

std::string FileBaseName(std::string path)
{
    return PathRules::FileBaseName(path, platform::PathDelimiters());
}

std::string ComputerName()
{
    return platform::ComputerName().value_or(std::string());
}

std::string IntToText(std::int32_t value)
{
    return std::to_string(value);
}

bool SameIgnoringBlanks(std::string first, std::string second)
{
    return UpperText(RemoveBlanks(std::move(first))) == UpperText(RemoveBlanks(std::move(second)));
}

std::string RemoveBlanks(std::string text)
{
    std::erase(text, ' ');
    return text;
}

std::string UpperText(std::string text)
{
    return platform::UpperCase(std::move(text));
}

std::string ProgramDir()
{
    return PathDir(platform::ExecutablePath());
}

std::string PathDir(std::string path)
{
    return PathRules::PathDir(path, platform::PathDelimiters());
}

bool RunDetached(std::string commandLine)
{
    if (SameIgnoringBlanks(commandLine, std::string()))
        return false;
    return platform::StartDetached(
               commandLine, CommandLine::WorkingDirectory(commandLine, platform::PathDelimiters()))
        .has_value();
}

} // namespace CommonUtils
