#include "CliArguments.h"

#include "CodePage1250.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace CliArguments {
namespace {

using Parsed = base::Result<TCliCommand, TCliUsageError>;

TCliUsageError Error(std::string message)
{
    return {std::move(message)};
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

bool SameKey(std::string_view given, std::string_view key)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return given.size() == key.size() &&
           std::equal(given.begin(), given.end(), key.begin(),
                      [&](char a, char b) { return lower(a) == lower(b); });
}

// The keys a set takes, by the names the database INI file gives them.
struct Key
{
    std::string_view name;
    std::optional<std::string> TCliValues::*value;
};
constexpr std::array<Key, 5> kKeys = {{
    {"Host", &TCliValues::host},
    {"User", &TCliValues::user},
    {"Database", &TCliValues::database},
    {"MaxSegmentSQL", &TCliValues::maxSegment},
    {"MinZip", &TCliValues::minZip},
}};

// Key=Value into values.
std::optional<TCliUsageError> Assign(TCliValues& values, std::string_view argument)
{
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    // Anything on the command line can be read by every user of the computer, and stays in the
    // shell's history.
    if (SameKey(name, "Password") || SameKey(name, "Heslo") || SameKey(name, "Passw"))
        return Error("Heslo se na příkazovém řádku nezadává: pošlete je na standardní vstup a "
                     "zadejte volbu \"--password-stdin\".");
    const auto key = std::find_if(kKeys.begin(), kKeys.end(),
                                  [&](const Key& known) { return SameKey(name, known.name); });
    if (key == kKeys.end())
        return Error("Neznámý klíč " + Quoted(name) +
                     ": nastavit lze \"Host\", \"User\", \"Database\", \"MaxSegmentSQL\" a "
                     "\"MinZip\".");
    std::optional<std::string>& value = values.*key->value;
    if (value)
        return Error("Klíč " + Quoted(key->name) + " je zadán dvakrát.");
    value = std::string(argument.substr(equals + 1));
    return std::nullopt;
}

enum class Option { Ini, Json, DryRun, PasswordStdin, Restart, Help, Version };

struct OptionName
{
    std::string_view name;
    Option option;
    bool takesValue;
    bool setOnly;
};
constexpr std::array<OptionName, 9> kOptions = {{
    {"--ini", Option::Ini, true, false},
    {"--json", Option::Json, false, false},
    {"--dry-run", Option::DryRun, false, true},
    {"--password-stdin", Option::PasswordStdin, false, true},
    {"--restart", Option::Restart, true, true},
    {"--help", Option::Help, false, false},
    {"-h", Option::Help, false, false},
    {"--version", Option::Version, false, false},
    {"-V", Option::Version, false, false},
}};

// The companion's command line as the dialog takes it: in the code page, started only when it
// names something.
std::optional<TCliUsageError> TakeRestart(TCliCommand& command, std::string_view line)
{
    if (line.find_first_not_of(" \t") == std::string_view::npos)
        return Error("Volba \"--restart\" potřebuje příkazový řádek programu, který se má "
                     "spustit.");
    std::optional<std::string> inCodePage = CodePage1250::FromUtf8(line);
    // The dialog would start the program with '?' in place of such characters: another program.
    if (!inCodePage)
        return Error("Příkazový řádek volby \"--restart\" obsahuje znaky, se kterými program "
                     "neumí pracovat.");
    command.restartCommand = std::move(inCodePage);
    return std::nullopt;
}

} // namespace

base::Result<TCliCommand, TCliUsageError> Parse(const std::vector<std::string>& arguments)
{
    TCliCommand command;
    bool commandGiven = false;
    bool help = false;
    bool version = false;
    std::vector<std::string_view> seen;
    std::vector<std::string_view> setOnly;
    std::vector<std::string_view> assignments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument.starts_with("-")) {
            const std::string_view name = argument.substr(0, argument.find('='));
            const auto known = std::find_if(kOptions.begin(), kOptions.end(),
                                            [&](const OptionName& o) { return o.name == name; });
            if (known == kOptions.end())
                return Error("Neznámá volba " + Quoted(name) + ".");
            if (std::find(seen.begin(), seen.end(), known->name) != seen.end())
                return Error("Volba " + Quoted(known->name) + " je zadána dvakrát.");
            seen.push_back(known->name);
            if (known->setOnly)
                setOnly.push_back(known->name);
            std::optional<std::string_view> value;
            if (name.size() < argument.size()) {
                if (!known->takesValue)
                    return Error("Volba " + Quoted(known->name) + " se zadává bez hodnoty.");
                value = argument.substr(name.size() + 1);
            } else if (known->takesValue) {
                if (i + 1 == arguments.size())
                    return Error("Volba " + Quoted(known->name) + " potřebuje hodnotu.");
                value = arguments[++i];
            }
            switch (known->option) {
            case Option::Ini:
                if (value->empty())
                    return Error("Volba \"--ini\" potřebuje jméno souboru.");
                command.iniFile = std::string(*value);
                break;
            case Option::Json:
                command.json = true;
                break;
            case Option::DryRun:
                command.dryRun = true;
                break;
            case Option::PasswordStdin:
                command.passwordFromStdin = true;
                break;
            case Option::Restart:
                if (std::optional<TCliUsageError> refused = TakeRestart(command, *value))
                    return *refused;
                break;
            case Option::Help:
                help = true;
                break;
            case Option::Version:
                version = true;
                break;
            }
        } else if (!commandGiven) {
            if (argument == "show")
                command.kind = TCliCommand::Kind::Show;
            else if (argument == "set")
                command.kind = TCliCommand::Kind::Set;
            else
                return Error("Neznámý příkaz " + Quoted(argument) +
                             ": použijte \"show\" nebo \"set\".");
            commandGiven = true;
        } else if (argument.find('=') != std::string_view::npos) {
            assignments.push_back(argument);
        } else {
            return Error(Quoted(argument) + " není volba ani přiřazení Klíč=Hodnota.");
        }
    }
    if (help)
        return TCliCommand{};
    if (version) {
        TCliCommand shown;
        shown.kind = TCliCommand::Kind::Version;
        return shown;
    }
    if (!commandGiven)
        return Error("Chybí příkaz \"show\" nebo \"set\".");
    if (command.kind == TCliCommand::Kind::Show) {
        if (!setOnly.empty())
            return Error("Volba " + Quoted(setOnly.front()) + " patří jen k příkazu \"set\".");
        if (!assignments.empty())
            return Error("Příkaz \"show\" nic nenastavuje: " + Quoted(assignments.front()) + ".");
    }
    for (const std::string_view assignment : assignments)
        if (std::optional<TCliUsageError> refused = Assign(command.values, assignment))
            return *refused;
    return command;
}

} // namespace CliArguments
