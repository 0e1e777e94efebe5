#pragma once

#include "CliCommand.h"
#include "Result.h"

#include <string>
#include <vector>

// dbsetup-cli's command line, read without touching anything:
//
//     dbsetup-cli [--ini <file>] show [--json]
//     dbsetup-cli [--ini <file>] set [--json] [--dry-run] [--password-stdin]
//                 [--restart <command line>] Key=Value...
//     dbsetup-cli --help
//     dbsetup-cli --version
//
// Options may stand anywhere after the program's name, and take their value as the next argument
// or after "=". Keys are matched in any letter case.
namespace CliArguments {

// arguments: those after the program's name, in UTF-8.
base::Result<TCliCommand, TCliUsageError> Parse(const std::vector<std::string>& arguments);

} // namespace CliArguments
