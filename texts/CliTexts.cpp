/*
 * Words what the command line program prints, in two forms. The help, the version and the help
 * hint are plain UTF-8 strings, ready to print, while the errors and warnings are TMessage values
 * that join a kind, a code from MessageCodes and a Text. Words typed by the user arrive as UTF-8
 * and pass through Given before they enter a Text; paths and command lines held as std::string are
 * quoted as they are. The list of keys is taken from Settings::kFields both for the help and for
 * the unknown-key error, so the two agree. Nothing here keeps state, and the functions can be
 * called in any order.
 */
#include "CliTexts.h"

#include "CodePage1250.h"
#include "MessageCodes.h"
#include "SettingsFields.h"
#include "SettingsLocation.h"

#include <vector>

namespace CliTexts {
namespace {

TMessage Error(std::string_view code, Text text)
{
    return {MessageKind::Error, code, std::move(text)};
}

// A text dbsetup-cli was given (UTF-8), in the code page of the texts; what the code page cannot
// hold shows as '?'.
Text Given(std::string_view utf8)
{
    return Text::Quoted(CodePage1250::FromUtf8OrReplaced(utf8));
}

// The keys a set takes, in the order of the fields.
std::vector<std::string> SettableKeys()
{
    // Secret fields are left out, so neither the help nor the unknown-key message offers the
    // password as a key; it is given through --password-stdin instead.
    std::vector<std::string> keys;
    for (const TFieldSpec& field : Settings::kFields)
        if (field.kind != TFieldKind::Secret)
            keys.push_back(field.key);
    return keys;
}

// "\"Host\", \"User\" a \"MinZip\"".
Text KeyList()
{
    const std::vector<std::string> keys = SettableKeys();
    Text list;
    // The separator goes before an item and depends on its place: with three keys, i = 1 puts ", "
    // and i = 2, the last, puts " a ". Two keys get " a " alone, a single key gets no separator,
    // and no keys give an empty Text.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0)
            list += i + 1 == keys.size() ? Text(u" a ") : Text::Value(", ");
        list += Text::Quoted(keys[i]);
    }
    return list;
}

// UTF-8 text with each "{}" filled in turn.
std::string Filled(std::string_view text, std::initializer_list<std::string> values)
{
    // Text before a hole is moved to the result and cut from the view, so the search goes on
    // behind the hole and a "{}" inside a value is not filled again. "{} až {}" with "1" and "9"
    // gives "1 až 9". A hole with no value left becomes empty, and values beyond the last hole are
    // ignored.
    std::string filled;
    const std::string* value = values.begin();
    for (std::size_t hole; (hole = text.find("{}")) != std::string_view::npos;) {
        filled += text.substr(0, hole);
        if (value != values.end())
            filled += *value++;
        text.remove_prefix(hole + 2);
    }
    return filled += text;
}

// Commas throughout, without the " a " of KeyList, and a std::string rather than a Text, because
// Filled puts it into the UTF-8 help.
std::string Joined(const std::vector<std::string>& items)
{
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : ", ") + item;
    return joined;
}

} // namespace

std::string Help()
{
    // The values at the end follow the order of the holes: the keys, the lower and upper limit,
    // then the name before ".ini". Moving a hole in the text means moving its value too, since
    // Filled matches them by position alone.
    const TLimitRange range = Settings::kLimitRange;
    return Filled(
        "Nastavení databáze z příkazového řádku.\n"
        "\n"
        "Použití:\n"
        "  dbsetup-cli [--ini SOUBOR] show [--json]\n"
        "  dbsetup-cli [--ini SOUBOR] set [--json] [--dry-run] [--password-stdin]\n"
        "              [--restart \"PŘÍKAZOVÝ ŘÁDEK\"] Klíč=Hodnota...\n"
        "\n"
        "  show              vypíše soubory nastavení a hodnoty (heslo nikdy, jen zda je zadáno)\n"
        "  set               zapíše zadané hodnoty; ostatní zůstanou, jak jsou v souborech\n"
        "\n"
        "Klíče: {} (velikosti {} až {},\n"
        "jen když je v souboru programu zapnut klíč Bin).\n"
        "\n"
        "  --ini SOUBOR      soubor programu (jinak {}.ini ve složce dbsetup-cli)\n"
        "  --json            výstup v JSON\n"
        "  --dry-run         vše zkontroluje a vypíše, co by se změnilo; nic nezapíše\n"
        "  --password-stdin  heslo je první řádek standardního vstupu\n"
        "  --restart ŘÁDEK   po změně spustí program tímto příkazovým řádkem, jako to dělá\n"
        "                    dialog Nastavení databáze\n"
        "  -h, --help        vypíše tuto nápovědu\n"
        "  -V, --version     vypíše verzi programu\n"
        "\n"
        "Klíče výstupu --json:\n"
        "  show    programIni, databaseIni, section, passwordFile, host, user, database,\n"
        "          passwordSet, limitsEnabled, maxSegmentSQL, minZip (bez klíče Bin null),\n"
        "          refusedFiles (soubory, které se nepodařilo načíst)\n"
        "  set     result (\"changed\" nebo \"unchanged\"), dryRun, changedFields,\n"
        "          writtenFiles, companionStarted\n"
        "  zprávy  kind, code, message: s --json jeden objekt na řádek chybového výstupu\n"
        "\n"
        "Návratové kódy: 0 hotovo (změněno i beze změny), 1 neočekávaná chyba, 2 chybné použití,\n"
        "3 odmítnutá hodnota, 4 odmítnutý soubor, 5 soubory zapisuje jiný program,\n"
        "6 zápis selhal (soubory byly vráceny).\n",
        {Joined(SettableKeys()), std::to_string(range.minimum), std::to_string(range.maximum),
         Settings::kDialogProgramName});
}

std::string Version()
{
    // The literals are joined by the compiler, so DBSETUP_VERSION has to be a string literal.
    return "dbsetup-cli " DBSETUP_VERSION "\n";
}

std::string HelpHint()
{
    return "Nápověda: dbsetup-cli --help\n";
}

TMessage UsageError(TUsage usage, std::string_view subject)
{
    // Made for every usage, even where subject is empty; the sentences without a hole do not use
    // it. PasswordOnCommandLine is one of them, so the argument is not repeated in the message.
    const Text given = Given(subject);
    const auto usageError = [](Text text) { return Error(MessageCodes::kUsage, std::move(text)); };
    switch (usage) {
    case TUsage::MissingCommand:
        return usageError(Text(u"Chybí příkaz \"show\" nebo \"set\"."));
    case TUsage::UnknownCommand:
        return usageError(Text(u"Neznámý příkaz {}: použijte \"show\" nebo \"set\".", {given}));
    case TUsage::UnknownOption:
        return usageError(Text(u"Neznámá volba {}.", {given}));
    case TUsage::OptionTwice:
        return usageError(Text(u"Volba {} je zadána dvakrát.", {given}));
    case TUsage::OptionWithoutValue:
        return usageError(Text(u"Volba {} se zadává bez hodnoty.", {given}));
    case TUsage::OptionNeedsValue:
        return usageError(Text(u"Volba {} potřebuje hodnotu.", {given}));
    case TUsage::IniNeedsFile:
        return usageError(Text(u"Volba \"--ini\" potřebuje jméno souboru."));
    case TUsage::RestartNeedsCommand:
        return usageError(
            Text(u"Volba \"--restart\" potřebuje příkazový řádek programu, který se má spustit."));
    case TUsage::RestartUnencodable:
        return usageError(Text(u"Příkazový řádek volby \"--restart\" obsahuje znaky, se kterými "
                               u"program neumí pracovat."));
    case TUsage::NotAnAssignment:
        return usageError(Text(u"{} není volba ani přiřazení Klíč=Hodnota.", {given}));
    case TUsage::UnknownKey:
        return usageError(Text(u"Neznámý klíč {}: nastavit lze {}.", {given, KeyList()}));
    case TUsage::KeyTwice:
        return usageError(Text(u"Klíč {} je zadán dvakrát.", {given}));
    case TUsage::PasswordOnCommandLine:
        return usageError(Text(u"Heslo se na příkazovém řádku nezadává: pošlete je na standardní "
                               u"vstup a zadejte volbu \"--password-stdin\"."));
    case TUsage::OptionOnlyForSet:
        return usageError(Text(u"Volba {} patří jen k příkazu \"set\".", {given}));
    case TUsage::ShowSetsNothing:
        return usageError(Text(u"Příkaz \"show\" nic nenastavuje: {}.", {given}));
    }
    // Reached just by a value outside the enumerators, as each case above returns. A new TUsage
    // needs its own case, or its error comes out with no words.
    return usageError({});
}

TMessage NoPasswordGiven()
{
    return Error(
        MessageCodes::kPasswordMissing,
        Text(u"Na standardním vstupu není heslo (volba \"--password-stdin\" čte jeho první "
             u"řádek)."));
}

TMessage PasswordTooLong()
{
    return Error(MessageCodes::kPasswordTooLong,
                 Text(u"Heslo na standardním vstupu je delší, než soubor s heslem pojme."));
}

// An Error, because saving would replace the whole password with the part that was read. The path
// goes to Quoted without conversion, unlike the UTF-8 path of IniPathUnusable.
TMessage IncompletePassword(const std::string& path)
{
    return Error(
        MessageCodes::kPasswordIncomplete,
        Text(u"Soubor s heslem {} se nepodařilo načíst celý (chyba 100). Uložení by do něj "
             u"zapsalo jen načtenou část hesla, a proto se nic neuloží. Zadejte heslo "
             u"volbou \"--password-stdin\".",
             {Text::Quoted(path)}));
}

// Shares its code with IncompletePassword but is a Warning, so a reader of the output tells the
// two apart by kind, not by code.
TMessage IncompletePasswordKept(const std::string& path)
{
    return {MessageKind::Warning, MessageCodes::kPasswordIncomplete,
            Text(u"Soubor s heslem {} se nepodařilo načíst celý (chyba 100). Při nastavení zadejte "
                 u"heslo volbou \"--password-stdin\".",
                 {Text::Quoted(path)})};
}

// The path cannot be held by the code page, so Given shows the characters at fault as '?', which
// also points to what has to be renamed.
TMessage IniPathUnusable(std::string_view path)
{
    return Error(MessageCodes::kIniPathUnusable,
                 Text(u"Cesta {} obsahuje znaky, se kterými program neumí pracovat, a program by "
                      u"podle ní nenašel své soubory nastavení. Přesuňte soubor do složky s jiným "
                      u"názvem.",
                      {Given(path)}));
}

// A Warning: the help has --restart start the program after the change, so a failed start does not
// mean that the values were refused.
TMessage CompanionNotStarted(const std::string& commandLine)
{
    return {MessageKind::Warning, MessageCodes::kCompanionNotStarted,
            Text(u"Program se nepodařilo spustit příkazem {}.", {Text::Quoted(commandLine)})};
}

// English, with the system's detail put in unchanged. No line break is added, unlike in Help,
// Version and HelpHint, so the caller ends the line.
std::string UnexpectedErrorDetail(const std::string& detail)
{
    return "dbsetup-cli: stopped by an unexpected error (" + detail + ")";
}

} // namespace CliTexts
