#pragma once

#include <optional>
#include <string>

// The values a set gives, as typed on the command line (UTF-8); nothing for a value not given,
// which keeps what the files hold.
struct TCliValues
{
    std::optional<std::string> host;
    std::optional<std::string> user;
    std::optional<std::string> database;
    std::optional<std::string> maxSegment;
    std::optional<std::string> minZip;
};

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

// Arguments that make no command: what is wrong, in Czech (UTF-8).
struct TCliUsageError
{
    std::string message;
};
