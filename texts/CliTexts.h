#pragma once

#include "Message.h"

#include <string>
#include <string_view>

// dbsetup-cli's own texts, in Czech, for what the dialog has no box for: its help, its usage
// errors, what it says of the password it is given, and the words of its output.
namespace CliTexts {

// UTF-8, as it is printed.
std::string Help();
// The program's name and version ("dbsetup-cli 1.0.0"), as tools that ask a program for its
// version read them.
std::string Version();
// After a usage error: where the help is.
std::string HelpHint();

// What makes arguments no command; subject (UTF-8) is what the sentence names.
enum class TUsage {
    MissingCommand,
    UnknownCommand,        // subject: the command
    UnknownOption,         // subject: the option
    OptionTwice,           // subject: the option
    OptionWithoutValue,    // subject: the option, given a value it does not take
    OptionNeedsValue,      // subject: the option
    IniNeedsFile,          // --ini=
    RestartNeedsCommand,   // --restart with blanks alone
    RestartUnencodable,    // --restart with characters the code page cannot hold
    NotAnAssignment,       // subject: the argument
    UnknownKey,            // subject: the key
    KeyTwice,              // subject: the key
    PasswordOnCommandLine, // Password=, by any of its names
    OptionOnlyForSet,      // subject: the option
    ShowSetsNothing,       // subject: the assignment
};
TMessage UsageError(TUsage usage, std::string_view subject = {});

TMessage NoPasswordGiven();
TMessage PasswordTooLong();
// The password file (path) could not be read whole (error 100): a save would write the part read;
// a set is refused without a password given, a show says what to give.
TMessage IncompletePassword(const std::string& path);
TMessage IncompletePasswordKept(const std::string& path);
// path: the --ini file as given (UTF-8), which the code page cannot hold.
TMessage IniPathUnusable(std::string_view path);
TMessage CompanionNotStarted(const std::string& commandLine);
// After the words for an unexpected error (FormTexts::UnexpectedError), the system's own, as
// dbsetup gives them on stderr (UTF-8).
std::string UnexpectedErrorDetail(const std::string& detail);

// The words of what show and set print (UTF-8).
namespace Output {
inline constexpr const char* kProgramIni = "Soubor programu";
inline constexpr const char* kDatabaseIni = "Soubor databáze";
inline constexpr const char* kSection = "Sekce";
inline constexpr const char* kPasswordFile = "Soubor s heslem";
inline constexpr const char* kPassword = "Heslo";
inline constexpr const char* kPasswordSet = "zadáno";
inline constexpr const char* kPasswordNotSet = "nezadáno";
inline constexpr const char* kLimitsOff = "nepoužívá se (klíč Bin)";
inline constexpr const char* kDryRun = "Zkouška nanečisto (dry run): nic nebylo zapsáno.";
inline constexpr const char* kUnchanged =
    "Beze změny (unchanged): soubory už obsahují zadané hodnoty.";
inline constexpr const char* kChanged = "Změněno (changed)";
inline constexpr const char* kWouldChange = "Změnilo by se (changed)";
inline constexpr const char* kWrittenTo = "Zapsáno do";
inline constexpr const char* kWouldWriteTo = "Zapsalo by se do";
inline constexpr const char* kStarted = "Spuštěno";
} // namespace Output

} // namespace CliTexts
