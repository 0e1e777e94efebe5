/*
 * Builds the text that dbsetup-cli prints and returns it as strings for the caller to send to the
 * console. Paths and text values come in as code page 1250 bytes and leave as UTF-8 by one of two
 * routes: TerminalText, which masks control characters, for people, and JsonString, which escapes
 * them, for machines. A text must take just one route, once, or it would be converted twice. Both
 * show functions walk the field order that ShownFields gives. No state is kept between calls.
 */
#include "CliOutput.h"

#include "Captions.h"
#include "CliTexts.h"
#include "CodePage1250.h"
#include "MessageCodes.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace CliOutput {
namespace {

// The bytes the code page leaves undefined, which stand for the C1 control characters.
bool IsControl(unsigned char byte)
{
    // Between 0x80 and 0x9F the code page also has letters and signs, such as 0x8A for Š, so that
    // range cannot be refused whole. A tab counts as a control character here; TerminalText makes
    // the exception for it.
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x83 || byte == 0x88 ||
           byte == 0x90 || byte == 0x98;
}

std::string Joined(const std::vector<std::string>& items, std::string_view separator)
{
    // The separator goes in once something has been joined, so an empty list gives an empty string
    // and a single item stands alone.
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : std::string(separator)) + item;
    return joined;
}

std::string JsonArray(const std::vector<std::string>& items)
{
    // Items are quoted and escaped before they are joined, so a comma or quote inside a path
    // cannot split an element. An empty list gives [].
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
    // Starts at 1 for the colon, then counts the bytes that are not UTF-8 continuation bytes
    // (10xxxxxx), so one for each character. "Host" gives 5 and thus 13 spaces; a label of 17
    // characters or more still gets one space.
    std::size_t width = 1;
    for (const char c : label)
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    line.append(width < kValueColumn ? kValueColumn - width : 1, ' ');
    return line + std::string(value) + "\n";
}

namespace Words = CliTexts::Output;

// The fields as show tells them, by kind: the texts, whether a password is set, the limits.
std::vector<const TFieldSpec*> ShownFields()
{
    // One pass over the table for each kind groups the output by kind, while fields of one kind
    // keep their table order. The pointers refer to the entries of Settings::kFields.
    std::vector<const TFieldSpec*> fields;
    for (const TFieldKind kind : {TFieldKind::Text, TFieldKind::Secret, TFieldKind::Limit})
        for (const TFieldSpec& field : Settings::kFields)
            if (field.kind == kind)
                fields.push_back(&field);
    return fields;
}

// A key of the JSON output: the field's key with a small first letter.
std::string JsonKey(std::string_view key)
{
    // The key must not be empty and must begin with A to Z, as the letter is shifted by
    // arithmetic: "MaxSegmentSQL" becomes "maxSegmentSQL".
    std::string json(key);
    json.front() = static_cast<char>(json.front() - 'A' + 'a');
    return json;
}

} // namespace

std::string TerminalText(std::string_view text)
{
    // Masking works on the code page bytes, where one byte is one character, and the conversion
    // comes last. A line feed between a and b is shown as "a?b".
    std::string shown;
    for (const char c : text)
        shown += c == '\t' || !IsControl(static_cast<unsigned char>(c)) ? c : '?';
    return CodePage1250::ToUtf8(shown);
}

std::string Message(const TMessage& message, bool json, std::string_view detail)
{
    const std::string line = message.text.Line();
    if (json) {
        // The kind and code go between the quotes as they are, so they must hold nothing that JSON
        // needs escaped.
        std::string object = "{\"kind\": \"" + std::string(MessageCodes::Of(message.kind)) +
                             "\", \"code\": \"" + std::string(message.code) +
                             "\", \"message\": " + JsonString(line);
        // JsonString takes code page 1250 and detail is UTF-8, so it is converted back first;
        // otherwise its letters outside ASCII would be encoded twice.
        if (!detail.empty())
            object += ", \"detail\": " + JsonString(CodePage1250::FromUtf8OrReplaced(detail));
        return object + "}\n";
    }
    const std::string title = Captions::Title(message.kind);
    std::string shown = (title.empty() ? "" : title + ": ") + TerminalText(line) + "\n";
    // Added without masking, unlike the line above it; CliRun::Run has already reduced an
    // exception's text to printable ASCII.
    if (!detail.empty())
        shown += std::string(detail) + "\n";
    return shown;
}

std::string JsonString(std::string_view text)
{
    std::string json = "\"";
    // Escaping follows the conversion: the bytes of a multi-byte UTF-8 character are all 0x80 or
    // above, so none is taken for a quote, a backslash or a control character.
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
    std::string text = Line(Words::kProgramIni, TerminalText(location.ProgramIniPath)) +
                       Line(Words::kDatabaseIni, TerminalText(location.DatabaseIniPath)) +
                       Line(Words::kSection, TerminalText(settings.Section)) +
                       Line(Words::kPasswordFile, TerminalText(location.PasswordFilePath));
    for (const TFieldSpec* field : ShownFields()) {
        // Only whether the password is empty reaches the output. Limits that are switched off keep
        // their line, with fixed words in place of the number.
        if (field->kind == TFieldKind::Secret)
            text += Line(Words::kPassword,
                         values.password.empty() ? Words::kPasswordNotSet : Words::kPasswordSet);
        else if (field->kind == TFieldKind::Limit && !location.LimitsEnabled)
            text += Line(field->key, Words::kLimitsOff);
        else
            text += Line(field->key, TerminalText(Settings::ShownText(*field, values)));
    }
    return text;
}

std::string ShowJson(const TSettings& settings)
{
    const TSettingsLocation& location = settings.Location;
    const TFieldTexts& values = settings.Values;
    std::vector<std::string> refused;
    for (const TRefusedFile& file : Settings::RefusedFiles(settings))
        refused.push_back(file.Path);
    const bool limits = location.LimitsEnabled;
    std::string json = "{\"programIni\": " + JsonString(location.ProgramIniPath) +
                       ", \"databaseIni\": " + JsonString(location.DatabaseIniPath) +
                       ", \"section\": " + JsonString(settings.Section) +
                       ", \"passwordFile\": " + JsonString(location.PasswordFilePath);
    // std::exchange returns the old value, false at the first limit field only, so limitsEnabled
    // is written once however many limits follow.
    bool limitsTold = false;
    for (const TFieldSpec* field : ShownFields()) {
        if (field->kind == TFieldKind::Secret) {
            json +=
                std::string(", \"passwordSet\": ") + (values.password.empty() ? "false" : "true");
            continue;
        }
        const std::string key = ", \"" + JsonKey(field->key) + "\": ";
        if (field->kind == TFieldKind::Text) {
            json += key + JsonString(values.*field->text);
            continue;
        }
        // Whether the limits are on comes before them.
        if (!std::exchange(limitsTold, true))
            json += std::string(", \"limitsEnabled\": ") + (limits ? "true" : "false");
        // Written without quotes, so the shown text of a limit must be a plain number. With the
        // limits off the key stays, with null as its value.
        json += key + (limits ? Settings::ShownText(*field, values) : "null");
    }
    return json + ", \"refusedFiles\": " + JsonArray(refused) + "}\n";
}

std::string SaveText(const TSaveReport& report, bool dryRun,
                     const std::optional<std::string>& started)
{
    std::string text;
    if (dryRun)
        text += std::string(Words::kDryRun) + "\n";
    // With nothing to write the text ends here, and neither the report's lists nor started is
    // looked at.
    if (!report.written)
        return text + Words::kUnchanged + "\n";
    // If files are written though no field changed, the sentence ends in a full stop instead of a
    // list of keys.
    text += dryRun ? Words::kWouldChange : Words::kChanged;
    text += report.changedFields.empty() ? std::string(".\n")
                                         : ": " + Joined(report.changedFields, ", ") + "\n";
    std::vector<std::string> files;
    for (const std::string& path : report.writtenFiles)
        files.push_back(TerminalText(path));
    text += Line(dryRun ? Words::kWouldWriteTo : Words::kWrittenTo, Joined(files, ", "));
    if (started)
        text += Line(Words::kStarted, TerminalText(*started));
    return text;
}

std::string SaveJson(const TSaveReport& report, bool dryRun, bool companionStarted)
{
    // The same keys come out whatever happened, so a script can read them without testing for
    // them. In a dry run "changed" means that a save would write.
    return std::string("{\"result\": ") + (report.written ? "\"changed\"" : "\"unchanged\"") +
           ", \"dryRun\": " + (dryRun ? "true" : "false") +
           ", \"changedFields\": " + JsonArray(report.changedFields) +
           ", \"writtenFiles\": " + JsonArray(report.writtenFiles) +
           ", \"companionStarted\": " + (companionStarted ? "true" : "false") + "}\n";
}

} // namespace CliOutput
