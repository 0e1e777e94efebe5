#include "CliOutput.h"

#include "CodePage1250.h"

#include <cstdio>

namespace CliOutput {
namespace {

// The bytes the code page leaves undefined, which stand for the C1 control characters.
bool IsControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x83 || byte == 0x88 ||
           byte == 0x90 || byte == 0x98;
}

std::string Joined(const std::vector<std::string>& items, std::string_view separator)
{
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : std::string(separator)) + item;
    return joined;
}

std::string JsonArray(const std::vector<std::string>& items)
{
    std::vector<std::string> strings;
    for (const std::string& item : items)
        strings.push_back(JsonString(item));
    return "[" + Joined(strings, ", ") + "]";
}

std::string Line(std::string_view label, std::string_view value)
{
    std::string line(label);
    line += ':';
    // The values start in one column; each Czech letter is two bytes in UTF-8.
    constexpr std::size_t kValueColumn = 18;
    std::size_t width = 1;
    for (const char c : label)
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    line.append(width < kValueColumn ? kValueColumn - width : 1, ' ');
    return line + std::string(value) + "\n";
}

std::string Limit(std::int32_t value)
{
    return std::to_string(Settings::InLimitRange(value));
}

} // namespace

std::string TerminalText(std::string_view text)
{
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r') {
            shown += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (byte == '\n' || byte == '\t' || !IsControl(byte)) {
            shown += static_cast<char>(byte);
        } else {
            shown += '?';
        }
    }
    return CodePage1250::ToUtf8(shown);
}

std::string Error(std::string_view text)
{
    return "Chyba: " + std::string(text) + "\n";
}

std::string Warning(std::string_view text)
{
    return "Varování: " + std::string(text) + "\n";
}

std::string JsonString(std::string_view text)
{
    std::string json = "\"";
    for (const char c : CodePage1250::ToUtf8(text)) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string ShowText(const TSettings& settings)
{
    const TSettingsLocation& location = settings.Location;
    const TFieldTexts& values = settings.Values;
    std::string text = Line("Soubor programu", TerminalText(location.ProgramIniPath)) +
                       Line("Soubor databáze", TerminalText(location.DatabaseIniPath)) +
                       Line("Sekce", TerminalText(settings.Section)) +
                       Line("Soubor s heslem", TerminalText(location.PasswordFilePath)) +
                       Line("Host", TerminalText(values.host)) +
                       Line("User", TerminalText(values.user)) +
                       Line("Database", TerminalText(values.database)) +
                       Line("Heslo", values.password.empty() ? "nezadáno" : "zadáno");
    if (location.LimitsEnabled)
        return text + Line("MaxSegmentSQL", Limit(values.maxSegment)) +
               Line("MinZip", Limit(values.minZip));
    return text + Line("MaxSegmentSQL", "nepoužívá se (klíč Bin)") +
           Line("MinZip", "nepoužívá se (klíč Bin)");
}

std::string ShowJson(const TSettings& settings)
{
    const TSettingsLocation& location = settings.Location;
    const TFieldTexts& values = settings.Values;
    std::vector<std::string> refused;
    for (const TRefusedFile& file : Settings::RefusedFiles(settings))
        refused.push_back(file.Path);
    const bool limits = location.LimitsEnabled;
    return "{\"programIni\": " + JsonString(location.ProgramIniPath) +
           ", \"databaseIni\": " + JsonString(location.DatabaseIniPath) +
           ", \"section\": " + JsonString(settings.Section) +
           ", \"passwordFile\": " + JsonString(location.PasswordFilePath) +
           ", \"host\": " + JsonString(values.host) + ", \"user\": " + JsonString(values.user) +
           ", \"database\": " + JsonString(values.database) +
           ", \"passwordSet\": " + (values.password.empty() ? "false" : "true") +
           ", \"limitsEnabled\": " + (limits ? "true" : "false") +
           ", \"maxSegmentSQL\": " + (limits ? Limit(values.maxSegment) : "null") +
           ", \"minZip\": " + (limits ? Limit(values.minZip) : "null") +
           ", \"refusedFiles\": " + JsonArray(refused) + "}\n";
}

std::string SaveText(const TSaveReport& report, bool dryRun,
                     const std::optional<std::string>& started)
{
    std::string text;
    if (dryRun)
        text += "Zkouška nanečisto (dry run): nic nebylo zapsáno.\n";
    if (!report.written)
        return text + "Beze změny (unchanged): soubory už obsahují zadané hodnoty.\n";
    text += dryRun ? "Změnilo by se (changed)" : "Změněno (changed)";
    text += report.changedFields.empty() ? std::string(".\n")
                                         : ": " + Joined(report.changedFields, ", ") + "\n";
    std::vector<std::string> files;
    for (const std::string& path : report.writtenFiles)
        files.push_back(TerminalText(path));
    text += Line(dryRun ? "Zapsalo by se do" : "Zapsáno do", Joined(files, ", "));
    if (started)
        text += Line("Spuštěno", TerminalText(*started));
    return text;
}

std::string SaveJson(const TSaveReport& report, bool dryRun, bool companionStarted)
{
    return std::string("{\"result\": ") + (report.written ? "\"changed\"" : "\"unchanged\"") +
           ", \"dryRun\": " + (dryRun ? "true" : "false") +
           ", \"changedFields\": " + JsonArray(report.changedFields) +
           ", \"writtenFiles\": " + JsonArray(report.writtenFiles) +
           ", \"companionStarted\": " + (companionStarted ? "true" : "false") + "}\n";
}

} // namespace CliOutput
