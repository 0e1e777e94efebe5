/*
 * Cuts a command line into arguments in a single forward scan, alternating between skipping
 * separators and collecting one argument.
 */
#include "ArgumentSplitting.h"

namespace ArgumentSplitting {

std::vector<std::string> SplitArguments(std::string_view commandLine)
{
    // Without the cast, bytes from 80 up would be negative where char is signed, and would
    // separate.
    const auto separates = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (true) {
        while (i < commandLine.size() && separates(commandLine[i]))
            ++i;
        if (i == commandLine.size())
            return arguments;
        std::string argument;
        bool quoted = false;
        for (; i < commandLine.size() && (quoted || !separates(commandLine[i])); ++i) {
            if (commandLine[i] == '"')
                quoted = !quoted;
            else
                argument += commandLine[i];
        }
        // Pushed even when empty, so "" counts as an argument.
        arguments.push_back(std::move(argument));
    }
}

} // namespace ArgumentSplitting
