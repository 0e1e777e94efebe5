#pragma once

#include <string>
#include <vector>

// dbsetup-cli's own texts, in Czech (UTF-8), for what the dialog has no box for.
namespace CliTexts {

std::string Help();
// The program's name and version ("dbsetup-cli 1.0.0"), as tools that ask a program for its
// version read them.
std::string Version();
// After a usage error: where the help is.
std::string HelpHint();

std::string NoPasswordGiven();
std::string PasswordTooLong();
// The password file could not be read whole (error 100): a save would write the part read.
std::string IncompletePassword(const std::string& path);
std::string IncompletePasswordKept(const std::string& path);
// path: the --ini file as given, which the code page cannot hold.
std::string IniPathUnusable(const std::string& path);
// A write failed; what became of the files written before it.
std::string FilesPutBack(bool later);
std::string CompanionNotStarted(const std::string& commandLine);
// After the dialog's words for an unexpected error (FormTexts::UnexpectedError), the system's
// own, as dbsetup gives them on stderr.
std::string UnexpectedErrorDetail(const std::string& detail);

} // namespace CliTexts
