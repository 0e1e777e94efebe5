#pragma once

#include "Message.h"
#include "SettingsFiles.h"
#include "SettingsSave.h"

#include <optional>
#include <string>
#include <string_view>

// What dbsetup-cli prints, as UTF-8 text: for people in Czech lines, for machines in JSON with
// stable English keys. Texts of the settings come in code page 1250, as the core holds them.
namespace CliOutput {

// A text of the settings for a terminal: UTF-8, each control character that could steer the
// terminal or break the line shown as '?'.
std::string TerminalText(std::string_view text);

// A message for standard error, on one line: its kind first, as the dialog's box titles it
// ("Chyba: ..."), or with json a JSON object with its kind, code and text. detail: the system's
// own words for an unexpected error (UTF-8), on a line of their own or in the object.
std::string Message(const TMessage& message, bool json, std::string_view detail = {});

// A text of the settings as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// The settings files and values (never the password, only whether one is set), the limits only
// where the program INI file switches them on, shown as the dialog shows them.
std::string ShowText(const TSettings& settings);
std::string ShowJson(const TSettings& settings);

// What a save did, or in a dry run would do. started: the companion's command line, when it was
// started after the save.
std::string SaveText(const TSaveReport& report, bool dryRun,
                     const std::optional<std::string>& started);
std::string SaveJson(const TSaveReport& report, bool dryRun, bool companionStarted);

} // namespace CliOutput
