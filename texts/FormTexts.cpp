/*
 * Builds the messages about saving, reading and recovering the settings, from the refusals,
 * failures and notices that other code hands in. Each public function picks a kind and a code and
 * has the helpers above it compose the Text: SaveRefused branches on what refused the save, Told
 * sends a notice through the NoticeText visitor, and the rest word one event each. Small helpers
 * for paths, error numbers, writers and lock holders are shared, so one cause reads alike wherever
 * it turns up. In the texts "\r" breaks a line and "\r\r" leaves an empty one, and holes are
 * filled by position. The functions keep no state of their own; they read TSettings chiefly to
 * name the program INI file and its keys.
 */
#include "FormTexts.h"

#include "Captions.h"
#include "CodePage1250.h"
#include "FileLimits.h"
#include "FileSystem.h"
#include "MessageCodes.h"
#include "PrivateProfile.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace FormTexts {
namespace {

using Settings::FieldSpec;

TMessage Error(std::string_view code, Text text)
{
    return {MessageKind::Error, code, std::move(text)};
}

Text Quoted(const std::string& name)
{
    return Text::Quoted(name);
}

// Unquoted, unlike names and paths, so a number reads as part of the sentence.
Text Number(std::int64_t number)
{
    return Text::Value(std::to_string(number));
}

Text Number(const base::Failure& failure)
{
    return Number(failure.Number());
}

// " (chyba 13)" after what failed, where the system told why.
Text WithNumber(const std::optional<base::Failure>& failure)
{
    // The text brings its own leading space, so the sentences put its hole straight after a word,
    // as in "nelze přečíst{}.". Without a failure the hole closes up and no stray space stays
    // before the full stop.
    return failure ? Text(u" (chyba {})", {Number(*failure)}) : Text();
}

Text TooLargeSize()
{
    // The shift divides bytes by 1048576 and drops the remainder: a limit of 16777216 bytes would
    // read "16 MB". A limit that is not a whole number of megabytes would be told too low.
    return Text(u"{} MB", {Number(storage::kMaxSettingsFileSize >> 20)});
}

Text QuotedPaths(const std::vector<std::string>& paths)
{
    std::vector<Text> items;
    for (const std::string& path : paths)
        items.push_back(Quoted(path));
    return Text::List(std::move(items));
}

// A field by its label in the dialog, without its access key and colon.
Text FieldName(TField field)
{
    // The label "&Host:" becomes "Host". The '&' is removed wherever it stands, as in "M&ax.", but
    // the colon just at the end. Both are ASCII, so taking them out byte by byte cannot split a
    // UTF-8 character, and the conversion to the code page comes last.
    std::string label = Captions::FieldLabel(field);
    std::erase(label, '&');
    if (label.ends_with(':'))
        label.pop_back();
    return Quoted(CodePage1250::FromUtf8OrReplaced(label));
}

// The key of the program INI file that names a file, where the user can correct it: none for the
// program INI file itself, which the program's own name decides.
const char* KeyNaming(const std::optional<TNamedFile>& file)
{
    // The role decides, not the path. The result is null for a missing file and for the roles
    // ProgramIni and Program, so callers test it, or hand it to ShortenPath, which accepts null.
    if (file && file->role == TFileRole::DatabaseIni)
        return SettingsKeys::kAdresa;
    if (file && file->role == TFileRole::PasswordFile)
        return SettingsKeys::kPassw;
    return nullptr;
}

// key must not be null, since Quoted makes a std::string of it; callers ask KeyNaming first and
// leave this sentence out when there is no key.
Text CorrectPath(const char* key, const TSettings& settings)
{
    return Text(u"Opravte cestu v klíči {} v souboru {}.",
                {Quoted(key), Quoted(settings.Location.ProgramIniPath)});
}

Text ShortenPath(const char* key, const TSettings& settings)
{
    // Without a key the path comes from where the program lies, so moving the program is the way
    // to shorten it.
    if (!key)
        return Text(u"Přesuňte program do složky s kratší cestou.");
    return Text(u"Zkraťte ji v klíči {} v souboru {}.",
                {Quoted(key), Quoted(settings.Location.ProgramIniPath)});
}

Text WriterName(const platform::Writer& writer)
{
    switch (writer.kind) {
    case platform::Writer::Kind::User:
        return Text(u"uživatel {}", {Quoted(writer.name)});
    case platform::Writer::Kind::Group:
        return Text(u"skupina {}", {Quoted(writer.name)});
    case platform::Writer::Kind::Everyone:
        return Text(u"každý");
    }
    // Reached just by a kind outside the enumerators; WriterNames would then leave an empty place
    // in its list.
    return {};
}

Text WriterNames(const platform::WriteAccess& access)
{
    // The comma is added once the text holds something, so the first writer has none before it:
    // "uživatel "jana", skupina "ucto"". Order and duplicates stay as the system listed them,
    // which matters to UnwritableFiles, as it compares these texts.
    Text writers;
    for (const platform::Writer& writer : access.writers)
        writers += (writers.Empty() ? Text() : Text::Value(", ")) + WriterName(writer);
    return writers;
}

// Who may change a file, or create it in its folder: the system's list where it has one that is
// simple to tell (POSIX), else that an administrator may (Windows). path names the file where the
// sentence before has not.
Text WhoMay(const platform::WriteAccess& access, const std::string* path = nullptr)
{
    // The order of the tests matters. An empty list has to be caught first, or the sentences below
    // would end with nothing after the colon. Then a file that does not exist yet is told by its
    // folder, because the right to create it belongs there. path plays a part just for an existing
    // file with known writers; without it the sentence says "jej" and relies on the one before to
    // name the file.
    if (access.writers.empty())
        return Text(u"Ke změně souborů ve složce {} jsou potřeba práva správce.",
                    {Quoted(access.folder)});
    if (!access.fileExists)
        return Text(u"Soubory ve složce {} smí vytvářet: {}.",
                    {Quoted(access.folder), WriterNames(access)});
    if (path)
        return Text(u"Soubor {} smí měnit: {}.", {Quoted(*path), WriterNames(access)});
    return Text(u"Smí jej měnit: {}.", {WriterNames(access)});
}

// "uživatel "jana" na počítači "PC7" (17. 12. 2026 v 9:05)", as the holder's lock file tells it.
Text LockHolderText(const storage::LockHolder& holder)
{
    // A lock file may lack the user or the computer: an empty user becomes "jiný uživatel", and an
    // empty computer is left out with its line.
    Text text =
        holder.user.empty() ? Text(u"jiný uživatel") : Text(u"uživatel {}", {Quoted(holder.user)});
    if (!holder.computer.empty())
        text += Text(u"\rna počítači {}", {Quoted(holder.computer)});
    const std::time_t since = static_cast<std::time_t>(holder.since);
    // localtime gives null for a time it cannot convert, and the date is then left out. Its result
    // lies in storage shared by later calls, so it is formatted at once.
    if (const std::tm* local = std::localtime(&since)) {
        // Large enough for the worst case: five 32-bit numbers of 11 characters, 8 characters
        // between them and the closing zero make 64.
        char when[64] = {};
        // tm_mon counts from 0 and tm_year from 1900, so 11 and 126 print as "12. 2026". Just the
        // minutes are padded to two digits, giving "9:05".
        std::snprintf(when, sizeof when, "%d. %d. %d v %d:%02d", local->tm_mday, local->tm_mon + 1,
                      local->tm_year + 1900, local->tm_hour, local->tm_min);
        text += Text(u" ({})", {Text::Value(when)});
    }
    return text;
}

// Ends without advice, because the callers differ: SettingsRefused asks for this one value to be
// shortened, while ValuesCutShort asks once after all its keys.
Text UntrustedValue(const std::string& key, const std::string& programIniPath)
{
    return Text(u"Hodnota klíče {} v souboru {}\rje delší, než ji program dokáže celou přečíst ({} "
                u"znaků),\ra mohla by tedy vést k jinému souboru nebo sekci.",
                {Quoted(key), Quoted(programIniPath), Number(PrivateProfile::kMaxValueLength)});
}

// The two sentences differ in "jejich" and "jeho", so the flag has to match the number of files
// named just before.
Text ReadOnlyAdvice(bool several)
{
    return several ? Text(u"Chcete-li změny uložit, povolte v jejich vlastnostech zápis.")
                   : Text(u"Chcete-li změny uložit, povolte v jeho vlastnostech zápis.");
}

bool IsReadOnly(const TSaveRefusal& refusal)
{
    // Write() is tested first because a refusal by the settings, by the lock or by recovery has no
    // write refusal to look into.
    return refusal.Write() && refusal.Write()->reason == storage::WriteRefusal::Reason::ReadOnly;
}

// What is wrong with a pair of names of one file, and how to correct it.
struct AliasText
{
    // The two parts are kept apart so that AliasParagraph decides how they are joined.
    Text what;
    Text correction;
};

AliasText Aliased(const TNamedFile& first, const TNamedFile& second, const TSettings& settings)
{
    const Text programIni = Quoted(settings.Location.ProgramIniPath);
    // The pair is read in a fixed order. The program itself is looked for just in second, and a
    // pair that starts with the program INI file is worded as one with the password file, without
    // a look at second's role. What remains is taken as the database file first and the password
    // file second. A caller that swapped the names would get a sentence blaming the wrong key.
    if (second.role == TFileRole::Program) {
        if (first.role == TFileRole::ProgramIni)
            return {Text(u"Soubor {} je týž soubor jako program {}.",
                         {programIni, Quoted(second.path)}),
                    Text(u"Nahraďte jej obyčejným souborem.")};
        // first is here the database file or the password file, the program INI file having
        // returned above, so the two keys cover what is left.
        const Text key = Quoted(first.role == TFileRole::DatabaseIni ? SettingsKeys::kAdresa
                                                                     : SettingsKeys::kPassw);
        // Equal spellings are named once. Where two different paths lead to one file, for example
        // through a link, both are shown, as the user could not otherwise see why they clash. The
        // pairs below are split in the same way.
        if (first.path == second.path)
            return {Text(u"Klíč {} v souboru {}\rvede na program {}.",
                         {key, programIni, Quoted(second.path)}),
                    Text(u"Opravte tento klíč.")};
        return {Text(u"Klíč {} v souboru {}\rvede na soubor {}, což je program {}.",
                     {key, programIni, Quoted(first.path), Quoted(second.path)}),
                Text(u"Opravte tento klíč.")};
    }
    const Text passw = Quoted(SettingsKeys::kPassw);
    if (first.role == TFileRole::ProgramIni) {
        if (first.path == second.path)
            return {Text(u"Klíč {} v souboru {} vede na tento soubor sám.", {passw, programIni}),
                    Text(u"Opravte tento klíč.")};
        return {Text(u"Klíč {} v souboru {} vede na tento soubor sám ({}).",
                     {passw, programIni, Quoted(second.path)}),
                Text(u"Opravte tento klíč.")};
    }
    const Text adresa = Quoted(SettingsKeys::kAdresa);
    if (first.path == second.path)
        return {Text(u"Klíče {} a {} v souboru {}\rvedou na jeden a tentýž soubor {}.",
                     {adresa, passw, programIni, Quoted(first.path)}),
                Text(u"Opravte jeden z nich.")};
    return {Text(u"Klíče {} a {} v souboru {}\rvedou na jeden a tentýž soubor ({} a {}).",
                 {adresa, passw, programIni, Quoted(first.path), Quoted(second.path)}),
            Text(u"Opravte jeden z nich.")};
}

Text AliasParagraph(const TSaveRefusal& pair, const TSettings& settings)
{
    // Both names are dereferenced untested, so a refusal with the reason Aliased has to carry file
    // and other.
    const AliasText alias = Aliased(*pair.file, *pair.other, settings);
    return alias.what + Text(u"\r") + alias.correction;
}

Text MissingFolder(const TSaveRefusal& refusal, const TSettings& settings)
{
    const Text path = Quoted(refusal.file->path);
    // The advice to correct the path is given just where a key holds it. For the program INI file
    // creating the folder is the one remedy named.
    if (const char* key = KeyNaming(refusal.file))
        return Text(u"Složka pro soubor {} neexistuje.\rVytvořte ji, nebo opravte cestu v klíči {} "
                    u"v souboru {}.",
                    {path, Quoted(key), Quoted(settings.Location.ProgramIniPath)});
    return Text(u"Složka pro soubor {} neexistuje. Vytvořte ji.", {path});
}

Text NotAFile(const TSaveRefusal& refusal, const TSettings& settings)
{
    Text text = Text(u"Místo souboru {} je složka nebo jiný objekt.", {Quoted(refusal.file->path)});
    // Without a key the text stops after the first sentence, since there is no path in a file to
    // correct.
    if (const char* key = KeyNaming(refusal.file))
        text += Text(u"\r") + CorrectPath(key, settings);
    return text;
}

Text NotWritable(const TSaveRefusal& refusal)
{
    const storage::WriteRefusal& write = *refusal.Write();
    const Text path = Quoted(refusal.file->path);
    // Without access nothing is known of who may write, so the system's number, if there is one,
    // is the sole explanation.
    if (!write.access)
        return Text(u"Do souboru {} nelze zapisovat{}.", {path, WithNumber(write.failure)});
    // The right that is missing depends on whether the file is there: changing it, or creating it
    // in its folder. WhoMay makes the same distinction, so the two sentences fit together, and it
    // gets no path because this one has named the file.
    const Text cannot = write.access->fileExists
                            ? Text(u"Nemáte oprávnění měnit soubor {}.", {path})
                            : Text(u"Nemáte oprávnění vytvořit soubor {}.", {path});
    return cannot + Text(u"\r") + WhoMay(*write.access);
}

// Why storage refuses to write the file.
Text WriteRefused(const TSaveRefusal& refusal, const TSettings& settings)
{
    using Reason = storage::WriteRefusal::Reason;
    // Needs both refusal.file and refusal.Write(); SaveRefused comes here after testing the
    // latter.
    const Text path = Quoted(refusal.file->path);
    switch (refusal.Write()->reason) {
    case Reason::NotAFile:
        return NotAFile(refusal, settings);
    case Reason::MissingFolder:
        return MissingFolder(refusal, settings);
    case Reason::TooLarge:
        return Text(u"Soubor {} by po uložení byl větší než {}.", {path, TooLargeSize()});
    case Reason::FileSizeLimit:
        return Text(u"Soubor {} by po uložení byl větší,\rnež smí program podle nastavení systému "
                    u"zapsat.",
                    {path});
    case Reason::NotWritable:
        return NotWritable(refusal);
    case Reason::ReadOnly:
        return Text(u"Soubor {} je určen jen pro čtení.\r", {path}) + ReadOnlyAdvice(false);
    case Reason::InUse:
        return Text(u"Soubor {} právě používá jiný program.\rZavřete jej v ostatních programech a "
                    u"zkuste to prosím znovu.",
                    {path});
    case Reason::NameTooLong:
        // A null key is allowed here: ShortenPath then advises moving the program.
        return Text(u"Cesta k souboru {} je delší, než systém dovolí.\r", {path}) +
               ShortenPath(KeyNaming(refusal.file), settings);
    }
    return {};
}

// Why the save lock could not be had.
Text LockRefused(const storage::LockRefusal& lock)
{
    using Reason = storage::LockRefusal::Reason;
    switch (lock.reason) {
    case Reason::Busy:
        // The holder is told where it is known. The "{}" is followed by a full stop, so
        // LockHolderText ends without one.
        if (lock.holder)
            return Text(u"Soubory nastavení právě ukládá {}.\rPočkejte, až uložení dokončí, a "
                        u"zkuste to prosím znovu.",
                        {LockHolderText(*lock.holder)});
        return Text(u"Soubory nastavení právě zapisuje jiný program. Zkuste to prosím znovu.");
    case Reason::Unlockable: {
        // An empty folder text gets its own sentence, or the message would point to a folder named
        // "". The number sits before the full stop in both and vanishes if the system gave none.
        const std::string folder = platform::PathText(lock.folder);
        const Text number = WithNumber(lock.failure);
        if (folder.empty())
            return Text(u"Program nemůže zajistit, aby soubory nastavení\rneukládal zároveň jiný "
                        u"program{}.\rOvěřte, že je složka dostupná a že je na jejím disku volné "
                        u"místo,\ra zkuste to prosím znovu.",
                        {number});
        return Text(u"Ve složce {} nemůže program zajistit, aby soubory nastavení\rneukládal "
                    u"zároveň jiný program{}.\rOvěřte, že je složka dostupná a že je na jejím "
                    u"disku volné místo,\ra zkuste to prosím znovu.",
                    {Quoted(folder), number});
    }
    }
    return {};
}

// Why the settings themselves refuse the save.
Text SettingsRefused(const TSaveRefusal& refusal, TSaveRefusal::Reason reason,
                     const TSettings& settings)
{
    using Reason = TSaveRefusal::Reason;
    // Lets path be bound even when the refusal names no file. It has to outlive path, so it is a
    // local of the function.
    const std::string noFile;
    const std::string& path = refusal.file ? refusal.file->path : noFile;
    switch (reason) {
    case Reason::RefusedAtStart:
        return Text(u"Soubor {} se při spuštění programu nepodařilo načíst,\ra proto se do něj nic "
                    u"nezapíše.",
                    {Quoted(path)});
    case Reason::Unreadable:
        return Text(u"Soubor {} nelze přečíst{}.", {Quoted(path), WithNumber(refusal.failure)});
    case Reason::Aliased:
        return AliasParagraph(refusal, settings);
    case Reason::SectionName:
        // Names two files: the one the section was to be written to, and the program INI file,
        // where the key that holds the section's name is corrected.
        return Text(u"Sekci {} nelze zapsat do souboru {} tak,\raby ji bylo možné znovu načíst. "
                    u"Opravte klíč {} v souboru {}.",
                    {Quoted(refusal.name), Quoted(path), Quoted(SettingsKeys::kSekce),
                     Quoted(settings.Location.ProgramIniPath)});
    case Reason::ChangedMeanwhile:
        return Text(u"Soubor {} právě mění jiný program. Zkuste to prosím znovu.", {Quoted(path)});
    // Here path is the file that holds the overlong value and refusal.name the key, so no other
    // file is named.
    case Reason::UntrustedValue:
        return UntrustedValue(refusal.name, path) + Text(u"\rZkraťte ji.");
    // A cancelled save has no reason to explain, so it adds no words.
    case Reason::Cancelled:
        return {};
    }
    return {};
}

// For a save in progress, so it asks to try again; FilesUnsettled tells the same state as a notice
// and asks for a new start of the program.
Text Unsettled(const storage::RecoveryReport::Unsettled& file)
{
    return Text(u"Soubor {} se po přerušeném uložení nepodařilo zkontrolovat{}.\rZajistěte, aby "
                u"byl soubor dostupný, a zkuste to prosím znovu.",
                {Quoted(file.path), WithNumber(file.failure)});
}

// Carries no error number: WriteFailedBoxes gives it a box of its own, and WriteFailed appends it
// to this text.
Text WriteFailure(const std::string& path)
{
    return Text(u"Provedené změny se nepodařilo zapsat...\r\rChyba při zápisu do souboru {}...",
                {Quoted(path)});
}

// Told when no file is at fault by name, because the backup that has to come before the writing
// found no place. The folders that were tried are listed, so the user can free space or correct
// rights in one of them.
Text JournalFailure(const std::vector<std::string>& folders)
{
    return Text(u"Provedené změny se nepodařilo zapsat...\r\rZálohu souborů, podle které by je "
                u"program mohl po přerušení vrátit,\rnelze uložit do žádné z těchto složek:\r") +
           QuotedPaths(folders) +
           Text(u"\r\rUvolněte místo na disku nebo ověřte, že do těchto složek smíte zapisovat,\ra "
                u"zkuste to prosím znovu.");
}

Text FileNotRead(const TRefusedFile& file, const TSettings& settings)
{
    // Wrapped in an optional because KeyNaming takes one; it is always filled here, so null from
    // KeyNaming means a file that no key names.
    const std::optional<TNamedFile> named = TNamedFile{file.Role, file.Path};
    Text reason;
    switch (file.Refusal.Why()) {
    case base::Failure::Reason::TooLarge:
        reason = Text(u"Soubor je větší než {}.", {TooLargeSize()});
        break;
    case base::Failure::Reason::NotARegularFile:
        reason = Text(u"Nejde o obyčejný soubor.");
        // For the program INI file KeyNaming gives null, and the reason stays a single sentence.
        if (const char* key = KeyNaming(named))
            reason += Text(u"\r") + CorrectPath(key, settings);
        break;
    case base::Failure::Reason::NameTooLong:
        reason = Text(u"Cesta k souboru je delší, než systém dovolí.\r") +
                 ShortenPath(KeyNaming(named), settings);
        break;
    // The causes above are explained in words and need no number. Any other cause is known by its
    // number alone, so it is shown here.
    default:
        reason = Text(u"Systém jej nedovolí přečíst (chyba {}).", {Number(file.Refusal)});
        break;
    }
    return Text(u"Soubor {} nelze načíst...\r\r", {Quoted(file.Path)}) + reason +
           Text(u"\r\rMísto jeho obsahu se použijí výchozí hodnoty\ra při uložení se do něj nic "
                u"nezapíše.");
}

Text ValuesCutShort(const Notices::ValuesCutShort& notice)
{
    Text text;
    // One paragraph for each key, with an empty line between them; the consequence and the advice
    // follow once, after the loop.
    for (const std::string& key : notice.keys)
        text += (text.Empty() ? Text() : Text(u"\r\r")) + UntrustedValue(key, notice.programIni);
    const Text programIni = Quoted(notice.programIni);
    // The singular is for exactly one key, and other counts take the plural.
    return text + (notice.keys.size() == 1
                       ? Text(u"\r\rProgram proto změny neuloží.\rZkraťte tuto hodnotu v souboru "
                              u"{}.",
                              {programIni})
                       : Text(u"\r\rProgram proto změny neuloží.\rZkraťte tyto hodnoty v souboru "
                              u"{}.",
                              {programIni}));
}

Text AliasedFiles(const Notices::AliasedFiles& notice, const TSettings& settings)
{
    // Two pairs can say the same: Adresa and Passw both naming the program itself.
    std::vector<std::string> told;
    Text text;
    for (const TSaveRefusal& pair : notice.pairs) {
        // Paragraphs are compared as finished text, not by their pairs, so a repeated sentence is
        // shown once even if it comes from a different pair. The first one keeps its place, and
        // its empty line also parts it from the closing sentence.
        const Text paragraph = AliasParagraph(pair, settings);
        if (std::find(told.begin(), told.end(), paragraph.Box()) != told.end())
            continue;
        told.push_back(paragraph.Box());
        text += paragraph + Text(u"\r\r");
    }
    return text + Text(u"Uložení by soubor poškodilo, a proto se do té doby nic neuloží.");
}

Text FilesPutBack(const Notices::FilesPutBack& notice)
{
    // Chosen once for both sentences, so the singular or plural of the heading and of the advice
    // cannot differ.
    const bool one = notice.files.size() == 1;
    Text text = (one ? Text(u"Minulé uložení nastavení bylo přerušeno.\rTento soubor byl vrácen do "
                            u"stavu před ním:\r")
                     : Text(u"Minulé uložení nastavení bylo přerušeno.\rTyto soubory byly vráceny "
                            u"do stavu před ním:\r")) +
                QuotedPaths(notice.files);
    // The advice to check and save again is added just for a recovery at start; otherwise the
    // message ends with the list of files.
    if (notice.atStart)
        text += one ? Text(u"\r\rZměny z přerušeného uložení v něm nejsou.\rZkontrolujte nastavení "
                           u"a uložte je znovu.")
                    : Text(u"\r\rZměny z přerušeného uložení v nich nejsou.\rZkontrolujte "
                           u"nastavení a uložte je znovu.");
    return text;
}

Text FilesChangedSince(const Notices::FilesChangedSince& notice)
{
    Text text;
    // Each file has its own copy, so the whole explanation is repeated for each. The copy goes
    // through QuotedPaths as a list of one, to be set out like the other file lists.
    for (const storage::RecoveryReport::Changed& file : notice.files)
        text += (text.Empty() ? Text() : Text(u"\r\r")) +
                Text(u"Minulé uložení nastavení bylo přerušeno, soubor {}\rse však od té doby "
                     u"změnil, a proto zůstal, jak je.\rJeho obsah z doby před přerušeným uložením "
                     u"je uschován v souboru:\r",
                     {Quoted(file.path)}) +
                QuotedPaths({file.copy});
    return text + Text(u"\r\rZkontrolujte, zda je nastavení správné.");
}

Text FilesUnsettled(const Notices::FilesUnsettled& notice)
{
    const bool one = notice.files.size() == 1;
    std::vector<Text> files;
    // The number stands beside its own path, because each file may have failed for another reason.
    for (const storage::RecoveryReport::Unsettled& file : notice.files)
        files.push_back(Quoted(file.path) + WithNumber(file.failure));
    return (one ? Text(u"Minulé uložení nastavení bylo přerušeno\ra tento soubor se teď "
                       u"nepodařilo zkontrolovat:\r")
                : Text(u"Minulé uložení nastavení bylo přerušeno\ra tyto soubory se teď "
                       u"nepodařilo zkontrolovat:\r")) +
           Text::List(std::move(files)) +
           (one ? Text(u"\r\rProgram jej nenačte ani do něj nic nezapíše.\rZajistěte, aby byl "
                       u"soubor dostupný, a spusťte program znovu;\rpři spuštění jej "
                       u"zkontroluje.")
                : Text(u"\r\rProgram je nenačte ani do nich nic nezapíše.\rZajistěte, aby byly "
                       u"soubory dostupné, a spusťte program znovu;\rpři spuštění je "
                       u"zkontroluje."));
}

Text DamagedJournals(const Notices::DamagedJournals& notice)
{
    Text text;
    for (const storage::RecoveryReport::Damaged& journal : notice.journals) {
        text +=
            (text.Empty() ? Text() : Text(u"\r\r")) +
            Text(u"Záloha z přerušeného uložení nastavení je poškozená,\ra proto podle ní nelze "
                 u"nic vrátit.");
        // Three cases: no known path adds nothing, a single path is told within the sentence, and
        // more paths become a list. Just the last sets several, which then asks for the wider gap
        // before the copy.
        const bool several = journal.paths.size() > 1;
        if (journal.paths.size() == 1)
            text += Text(u" Týká se souboru {}.", {Quoted(journal.paths.front())});
        else if (several)
            text += Text(u" Týká se těchto souborů:\r") + QuotedPaths(journal.paths);
        // After a list of files, an empty line.
        if (!journal.copy.empty())
            text += (several ? Text(u"\r\r") : Text(u"\r")) +
                    Text(u"Záloha je uschována v souboru:\r") + QuotedPaths({journal.copy});
    }
    return text + Text(u"\r\rZkontrolujte, zda je nastavení správné.");
}

Text UnwritableFiles(const std::vector<TSaveRefusal>& unwritable)
{
    // Pointers into unwritable, which stays unchanged for the whole call. The files are split
    // because the remedies differ: missing rights need someone else or an administrator, while the
    // read-only mark is cleared in the file's properties.
    std::vector<const TSaveRefusal*> denied;
    std::vector<std::string> readOnly;
    for (const TSaveRefusal& file : unwritable) {
        if (IsReadOnly(file))
            readOnly.push_back(file.file->path);
        else
            denied.push_back(&file);
    }
    // Dereferences without a test, so a file in denied must have a write refusal that carries its
    // access. NotWritable copes with a refusal lacking it; this function does not.
    const auto access = [](const TSaveRefusal* file) -> const platform::WriteAccess& {
        return *file->Write()->access;
    };
    Text text;
    // A single file is named in the sentence itself, so WhoMay gets no path and can say "jej".
    if (denied.size() == 1) {
        const Text path = Quoted(denied.front()->file->path);
        text = (access(denied.front()).fileExists
                    ? Text(u"Nemáte oprávnění měnit soubor nastavení {},\ra proto program změny "
                           u"neuloží.\r\r",
                           {path})
                    : Text(u"Nemáte oprávnění vytvořit soubor nastavení {},\ra proto program "
                           u"změny neuloží.\r\r",
                           {path})) +
               WhoMay(access(denied.front()));
    } else if (!denied.empty()) {
        // One missing file is enough for the wording "měnit nebo vytvořit", which then holds for
        // the whole list.
        const bool creating = std::any_of(denied.begin(), denied.end(), [&](const auto* file) {
            return !access(file).fileExists;
        });
        text = creating ? Text(u"Nemáte oprávnění měnit nebo vytvořit tyto soubory nastavení,\ra "
                               u"proto program změny neuloží:\r")
                        : Text(u"Nemáte oprávnění měnit tyto soubory nastavení,\ra proto program "
                               u"změny neuloží:\r");
        // The same users and groups for every file are told once.
        const std::string firstWriters = WriterNames(access(denied.front())).Box();
        // Three conditions allow one shared sentence. No file may be missing, since creating is
        // told by folder. The first must have writers, or the sentence would end after the colon.
        // And the writers must read the same for all, order included: "a, b" and "b, a" count as
        // different, which costs a repeated sentence but states nothing wrong.
        const bool sameWriters = !creating && !access(denied.front()).writers.empty() &&
                                 std::all_of(denied.begin(), denied.end(), [&](const auto* file) {
                                     return WriterNames(access(file)).Box() == firstWriters;
                                 });
        std::vector<std::string> paths;
        std::vector<Text> who;
        std::vector<std::string> whoTold;
        for (const TSaveRefusal* file : denied) {
            paths.push_back(file->file->path);
            // With the same writers this makes an equal sentence for each file, and the test below
            // keeps the first. Otherwise WhoMay gets the path, as a list of several files leaves
            // "jej" unclear. Two files in one folder where administrator rights are needed also
            // give equal sentences, as these name just the folder, so they too are told once.
            const Text may = sameWriters ? Text(u"Smí je měnit: {}.", {WriterNames(access(file))})
                                         : WhoMay(access(file), &file->file->path);
            if (std::find(whoTold.begin(), whoTold.end(), may.Box()) == whoTold.end()) {
                whoTold.push_back(may.Box());
                who.push_back(may);
            }
        }
        text += QuotedPaths(paths);
        // After the whole list of paths, so the files stay together and the rights follow in
        // separate paragraphs.
        for (const Text& may : who)
            text += Text(u"\r\r") + may;
    }
    if (!readOnly.empty()) {
        // After the files this user may not change, the consequence has been told.
        const bool one = readOnly.size() == 1;
        // Parts this from the denied files above; with none of them the text is still empty and
        // must not start with empty lines.
        if (!text.Empty())
            text += Text(u"\r\r");
        // One file is named in the sentence and the advice goes on the next line; several are
        // listed, with an empty line before the advice. Either way, that the changes will not be
        // saved is said just if denied is empty.
        if (one)
            text += denied.empty() ? Text(u"Soubor nastavení {} je určen jen pro čtení,\ra proto "
                                          u"program změny neuloží.\r",
                                          {Quoted(readOnly.front())})
                                   : Text(u"Soubor nastavení {} je určen jen pro čtení.\r",
                                          {Quoted(readOnly.front())});
        else
            text +=
                (denied.empty() ? Text(u"Tyto soubory nastavení jsou určeny jen pro čtení,\ra "
                                       u"proto program změny neuloží:\r")
                                : Text(u"Tyto soubory nastavení jsou určeny jen pro čtení:\r")) +
                QuotedPaths(readOnly) + Text(u"\r\r");
        text += ReadOnlyAdvice(!one);
    }
    return text;
}

Text Unwritable(const Notices::UnwritableFiles& notice)
{
    // Put first, as the user who has just agreed to a restart needs to know why the same files are
    // refused again. RightsOffer calls UnwritableFiles directly, so its question does not have
    // this sentence.
    if (notice.rightsNotGained)
        return Text(u"Práva správce se nepodařilo získat: program byl spuštěn znovu, ale systém mu "
                    u"je nepřidělil.\r\r") +
               UnwritableFiles(notice.files);
    return UnwritableFiles(notice.files);
}

Text LocksTakenOver(const Notices::LocksTakenOver& notice)
{
    Text text;
    // Each holder gets a whole paragraph, since LockHolderText tells a user, a computer and a time
    // that belong together.
    for (const storage::LockHolder& holder : notice.holders)
        text += (text.Empty() ? Text() : Text(u"\r\r")) +
                Text(u"Soubory nastavení začal ukládat {}, jeho program však už neběží,\ra toto "
                     u"uložení proto na něj nečekalo. Jeho změny se nemusely uložit.",
                     {LockHolderText(holder)});
    return text;
}

Text VirtualStoreCopy(const Notices::VirtualStoreCopy& notice)
{
    // Both paths are shown under their own words, "Soubor" and "Kopie", because the advice at the
    // end is to remove or rename just one of them.
    return Text(u"Systém Windows vytvořil pro starší programy kopii souboru nastavení:\r") +
           Text::List({Text(u"Soubor: {}", {Quoted(notice.file)}),
                       Text(u"Kopie: {}", {Quoted(notice.copy)})}) +
           Text(u"\r\rStarší program, který tato nastavení používá, může číst místo souboru tuto "
                u"kopii.\rTento program mění jen soubor samotný, ne kopii.\rAby se změny "
                u"projevily, odstraňte nebo přejmenujte kopii.");
}

// What each notice says.
struct NoticeText
{
    // Held by reference, so the visitor must not outlive the settings; Told makes it for a single
    // std::visit. The overloads have to cover whatever TNotice::what can hold: an alternative
    // without a matching one stops the build, so a new notice cannot be forgotten here. Settings
    // are passed on just to the notices that name the program INI file and do not carry its path.
    const TSettings& settings;
    Text operator()(const Notices::FilesPutBack& notice) const { return FilesPutBack(notice); }
    Text operator()(const Notices::FilesChangedSince& notice) const
    {
        return FilesChangedSince(notice);
    }
    Text operator()(const Notices::DamagedJournals& notice) const
    {
        return DamagedJournals(notice);
    }
    Text operator()(const Notices::FilesUnsettled& notice) const { return FilesUnsettled(notice); }
    Text operator()(const Notices::FileNotRead& notice) const
    {
        return FileNotRead(notice.file, settings);
    }
    Text operator()(const Notices::ValuesCutShort& notice) const { return ValuesCutShort(notice); }
    Text operator()(const Notices::AliasedFiles& notice) const
    {
        return AliasedFiles(notice, settings);
    }
    Text operator()(const Notices::VirtualStoreCopy& notice) const
    {
        return VirtualStoreCopy(notice);
    }
    Text operator()(const Notices::UnwritableFiles& notice) const { return Unwritable(notice); }
    Text operator()(const Notices::LocksTakenOver& notice) const { return LocksTakenOver(notice); }
};

} // namespace

// A Warning that ends in a question, so whoever shows it has to offer an answer and start the save
// just on consent.
TMessage Confirmation()
{
    return {MessageKind::Warning, MessageCodes::kSaveConfirmation,
            Text(u"Provedené změny jsou nevratné !!!\r\rJejich nesprávné zadání může způsobit "
                 u"nefunkčnost celého programu !\r\rChcet přesto pokračovat ?")};
}

TMessage Success()
{
    return {MessageKind::Information, MessageCodes::kSaved,
            Text(u"Provedené změny byly úspěšně zapsány...")};
}

TMessage FieldRefused(const TFieldRefusal& refusal, const TSettings& settings)
{
    using Reason = TFieldRefusal::Reason;
    const TFieldSpec& field = FieldSpec(refusal.field);
    // Takes the code from the same reason that chooses the sentence, so a case cannot pair its
    // words with another's code.
    const auto refused = [&](Text text) {
        return Error(MessageCodes::Of(refusal.reason), std::move(text));
    };
    switch (refusal.reason) {
    case Reason::BlankName:
        return refused(Text(u"Nebyl zadán název databáze..."));
    case Reason::Unstorable:
        return refused(Text(u"Pole {} obsahuje znaky, které nelze uložit.\rOdstraňte je nebo je "
                            u"nahraďte jinými.",
                            {FieldName(field.field)}));
    case Reason::TooLong:
        // The limit is asked for here, not written into the text, so the message follows it when
        // it changes.
        return refused(Text(u"Pole {} je příliš dlouhé: uložit lze nejvýše {} znaků.",
                            {FieldName(field.field), Number(Settings::MaxIniValueLength())}));
    // This case and the two after it name the field by its key, not by the dialog's label as
    // above. The value is shown as it was given, since it may not be a number at all.
    case Reason::NotANumber:
        return refused(Text(u"Hodnota {} klíče {} není celé číslo: zadejte jen číslice.",
                            {Quoted(refusal.given), Quoted(field.key)}));
    case Reason::OutOfRange:
        return refused(Text(u"Hodnota {} klíče {} leží mimo rozsah {} až {}.",
                            {Quoted(refusal.given), Quoted(field.key), Number(field.range.minimum),
                             Number(field.range.maximum)}));
    case Reason::LimitsOff:
        // The one case that reads settings, for the path of the program INI file. The line to add
        // is joined from the key and "=1" before quoting, so the quotes enclose the whole line
        // that the user has to write.
        return refused(
            Text(u"Klíč {} nelze nastavit: velikosti jsou v souboru {} vypnuté (klíč "
                 u"{}), a hodnota by se tedy nikam nezapsala. Zapněte je řádkem {} v "
                 u"sekci {} tohoto souboru.",
                 {Quoted(field.key), Quoted(settings.Location.ProgramIniPath),
                  Quoted(SettingsKeys::kBin), Quoted(std::string(SettingsKeys::kBin) + "=1"),
                  Quoted(SettingsKeys::kIniSection)}));
    }
    // Reached just by a reason outside the enumerators; the code is still set, but the message has
    // no words.
    return refused({});
}

TMessage SaveRefused(const TSaveRefusal& refusal, const TSettings& settings)
{
    Text reason;
    // why holds one of four things: a reason of the settings themselves, a write refusal, a lock
    // refusal, or a file left unsettled by recovery. The last is taken without a test, so std::get
    // would throw std::bad_variant_access if a further alternative were added without a branch
    // here.
    if (const auto* own = std::get_if<TSaveRefusal::Reason>(&refusal.why))
        reason = SettingsRefused(refusal, *own, settings);
    else if (refusal.Write())
        reason = WriteRefused(refusal, settings);
    else if (refusal.Lock())
        reason = LockRefused(*refusal.Lock());
    else
        reason = Unsettled(std::get<storage::RecoveryReport::Unsettled>(refusal.why));
    // A save that waited in vain was never refused: it may well go through on the next try.
    const bool waited =
        refusal.Lock() && refusal.Lock()->reason == storage::LockRefusal::Reason::Busy;
    return Error(MessageCodes::Of(refusal),
                 (waited ? Text(u"Provedené změny se nepodařilo zapsat...\r\r")
                         : Text(u"Provedené změny nelze uložit, nic nebylo zapsáno.\r\r")) +
                     reason);
}

std::vector<TMessage> WriteFailedBoxes(const TWriteFailure& failure)
{
    // The number is made first because both outcomes need it, as a message of its own.
    const TMessage number = ErrorNumber(failure.failure);
    // An empty path means that the backup could not be stored, so there is no settings file to
    // name. Here the explanation comes first and the number second, whatever passwordFile says.
    if (failure.path.empty())
        return {Error(MessageCodes::kJournalUnavailable, JournalFailure(failure.journalFolders)),
                number};
    const TMessage written = Error(MessageCodes::kWriteFailed, WriteFailure(failure.path));
    // The password file tells its number first, then which file it was.
    if (failure.passwordFile)
        return {number, written};
    return {written, number};
}

// The same failure as in WriteFailedBoxes, but in one message, with the state of the files added.
// The codes are chosen by the same test of path, so both forms report a failure under the same
// code.
TMessage WriteFailed(const TWriteFailure& failure)
{
    const Text what =
        failure.path.empty() ? JournalFailure(failure.journalFolders) : WriteFailure(failure.path);
    // If putBackLater is set, files written before the error still hold new values until the next
    // start, and the user has to know it; otherwise they are told to be as they were.
    const Text after =
        failure.putBackLater
            ? Text(u"Soubory zapsané před chybou se teď nepodařilo vrátit; do stavu před uložením "
                   u"se vrátí při příštím spuštění programu dbsetup nebo dbsetup-cli.")
            : Text(u"Všechny soubory jsou, jak byly před uložením.");
    // The parts join as the sentence, then for instance " (chyba 13)", an empty line and the state
    // of the files.
    return Error(failure.path.empty() ? MessageCodes::kJournalUnavailable
                                      : MessageCodes::kWriteFailed,
                 what + Text(u" (chyba {})\r\r", {Number(failure.failure)}) + after);
}

TMessage Told(const TNotice& notice, const TSettings& settings)
{
    // Just the kind Error stays an error; whatever else TNotice has is shown as a Warning. The
    // code comes from the notice and the words from the visitor, so both depend on the same
    // alternative.
    return {notice.kind == TNotice::Kind::Error ? MessageKind::Error : MessageKind::Warning,
            MessageCodes::Of(notice), std::visit(NoticeText{settings}, notice.what)};
}

// A Confirmation: the reasons come first and the question last, so the answer Ano means a restart
// with administrator rights. rightsNotGained is not looked at here.
TMessage RightsOffer(const Notices::UnwritableFiles& unwritable)
{
    return {MessageKind::Confirmation, MessageCodes::kRightsOffer,
            UnwritableFiles(unwritable.files) +
                Text(u"\r\rSpustit program znovu s právy správce?")};
}

TMessage AdministratorRestartFailed(const base::Failure& failure)
{
    // The failure turns into a filled optional for WithNumber, so the number is shown each time.
    return Error(MessageCodes::kRestartFailed,
                 Text(u"Program se nepodařilo spustit znovu s právy správce{}.\r\rBez nich nepůjde "
                      u"změny uložit. Spusťte program příkazem\r\"Spustit jako správce\" z jeho "
                      u"místní nabídky.",
                      {WithNumber(failure)}));
}

TMessage ValuesChangedMeanwhile(const std::vector<TConflict>& conflicts)
{
    std::vector<Text> values;
    for (const TConflict& conflict : conflicts) {
        // The password is told just as changed. Neither theirs nor shown is put into the text for
        // a secret field, and this test has to stay ahead of the branch that quotes them.
        if (FieldSpec(conflict.field).kind == TFieldKind::Secret)
            values.push_back(Text(u"{} (heslo se nezobrazuje)", {FieldName(conflict.field)}));
        else
            values.push_back(
                Text(u"{}: nyní {}, v dialogu {}",
                     {FieldName(conflict.field), Quoted(conflict.theirs), Quoted(conflict.shown)}));
    }
    // The text gives the buttons their meaning: Ano keeps the other program's values and saves the
    // user's own changes, Ne overwrites everything with the dialog's values, Storno saves nothing.
    // Code that acts on the answer has to follow the same order, or the wrong values are written.
    return {MessageKind::Confirmation, MessageCodes::kValuesChangedMeanwhile,
            Text(u"Od otevření dialogu změnil jiný program tato nastavení:\r") +
                Text::List(std::move(values)) +
                Text(u"\r\rPonechat hodnoty jiného programu a uložit jen vaše změny (Ano),\rnebo "
                     u"vše přepsat hodnotami z dialogu (Ne)? Storno nic neuloží.")};
}

// The number is the whole message, without a word around it, as it accompanies the explanation in
// WriteFailedBoxes.
TMessage ErrorNumber(const base::Failure& failure)
{
    return Error(MessageCodes::kErrorNumber, Number(failure));
}

TMessage UnusableProgramFolder(const std::string& spelledFolder)
{
    // An empty name means that the folder could not be found out, so no path is shown. Otherwise
    // the name is UTF-8 and is converted with '?' for what the code page lacks, as those are the
    // very characters the message is about.
    if (spelledFolder.empty())
        return Error(MessageCodes::kProgramFolderUnusable,
                     Text(u"Nelze zjistit, ve které složce program leží,\ra tedy ani kde jsou jeho "
                          u"soubory nastavení."));
    return Error(MessageCodes::kProgramFolderUnusable,
                 Text(u"Program nelze spustit ze složky {}.\r\rNázev složky obsahuje znaky, se "
                      u"kterými program neumí pracovat,\ra program by v ní nenašel své soubory "
                      u"nastavení.\rPřesuňte program do složky s jiným názvem.",
                      {Quoted(CodePage1250::FromUtf8OrReplaced(spelledFolder))}));
}

TMessage OutOfMemory()
{
    return Error(MessageCodes::kOutOfMemory, Text(u"Programu došla paměť, a proto musí skončit."));
}

// Says nothing of the cause; CliTexts::UnexpectedErrorDetail words the system's own detail
// separately.
TMessage UnexpectedError()
{
    return Error(MessageCodes::kUnexpectedError,
                 Text(u"Program musí skončit kvůli neočekávané chybě."));
}

} // namespace FormTexts
