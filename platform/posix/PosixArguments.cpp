#include "CodePage1250.h"
#include "Platform.h"

namespace platform {

namespace {

// An argument the code page cannot hold keeps its place, with '?' for what cannot be written,
// as the Windows ANSI command line shows such characters.
std::string ArgumentText(const char* utf8)
{
    if (auto text = CodePage1250::FromUtf8(utf8))
        return *std::move(text);
    std::string replaced;
    for (const char* c = utf8; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x80)
            replaced += *c;
        else if ((byte & 0xC0) != 0x80) // one '?' per character, not per byte
            replaced += '?';
    }
    return replaced;
}

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(ArgumentText(argv[i]));
    return arguments;
}

} // namespace platform
