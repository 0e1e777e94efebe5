#pragma once

#include "Message.h"
#include "SettingsFields.h"

#include <map>
#include <optional>
#include <string>

// The values a set gives, as typed on the command line (UTF-8), by their fields; a field not given
// keeps what the files hold.
using TCliValues = std::map<TField, std::string>;

// What a run of dbsetup-cli is asked to do.
struct TCliCommand
{
    enum class Kind { Help, Version, Show, Set };
    Kind kind = Kind::Help;
    // --ini: the program INI file as given (UTF-8); empty for dbsetup.ini beside dbsetup-cli.
    std::string iniFile;
    bool json = false;
    bool dryRun = false;
    // --password-stdin: the password is the first line of standard input.
    bool passwordFromStdin = false;
    // --restart: the companion's command line, in code page 1250 as the dialog takes it.
    std::optional<std::string> restartCommand;
    TCliValues values;
};

// Arguments that make no command: what is wrong.
struct TCliUsageError
{
    TMessage message;
};
