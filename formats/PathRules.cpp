#include "PathRules.h"

namespace PathRules {

std::string_view FileName(std::string_view path, std::string_view delimiters)
{
    const auto last = path.find_last_of(delimiters);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string FileBaseName(std::string_view path, std::string_view delimiters)
{
    const std::string_view name = FileName(path, delimiters);
    const auto lastDot = name.rfind('.');
    if (lastDot == std::string_view::npos)
        return std::string(name);
    // Cut where the extension text first occurs, not at the last dot: "a.exe.exe" gives "a".
    return std::string(name.substr(0, name.find(name.substr(lastDot))));
}

std::string PathDir(std::string_view path, std::string_view delimiters)
{
    const auto last = path.find_last_of(delimiters);
    if (last == std::string_view::npos)
        return {};
    // A drive's colon stays, so "C:\tool.exe" gives "C:", which names the drive's current
    // directory, not its root.
    return std::string(path.substr(0, path[last] == ':' ? last + 1 : last));
}

bool HasFolderPart(std::string_view name, char separator)
{
    return name.find(separator) != std::string_view::npos;
}

std::string InFolder(std::string_view folder, std::string_view name, char separator)
{
    std::string path(folder);
    path += separator;
    return path += name;
}

} // namespace PathRules
