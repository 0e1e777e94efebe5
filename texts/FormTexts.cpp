#include "FormTexts.h"

#include "CodePage1250.h"
#include "CommonUtils.h"
#include "FileLimits.h"
#include "PrivateProfile.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace FormTexts {

using namespace Settings;
namespace {

// Czech as the source spells it, in the code page the message box takes.
std::string Czech(std::u16string_view text)
{
    return CodePage1250::FromUnicode(text).bytes;
}

// Every path and every name the texts give, in the quotes the system's own messages use.
std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string NumberText(std::uint64_t number)
{
    return CommonUtils::IntToText(static_cast<std::int32_t>(number));
}

std::string WithNumber(const std::optional<base::Failure>& failure)
{
    return failure ? Czech(u" (chyba ") + Number(*failure) + ")" : std::string();
}

std::string TooLargeSize()
{
    return NumberText(storage::kMaxSettingsFileSize >> 20) + " MB";
}

// One file or several, listed a line each.
std::string PathLines(const std::vector<std::string>& paths)
{
    std::string lines;
    for (const std::string& path : paths)
        lines += "\r" + Quoted(path);
    return lines;
}

const std::u16string_view kNotSaved = u"Provedené změny nelze uložit, nic nebylo zapsáno.\r\r";
const std::u16string_view kInterrupted = u"Minulé uložení nastavení bylo přerušeno";

// The key of the program INI file that names path, where the user can correct it: empty for the
// program INI file itself, which the program's own name decides.
std::string KeyNaming(const std::string& path, const TSettings& settings)
{
    const TSettingsLocation& location = settings.Location;
    if (path == location.ProgramIniPath)
        return {};
    if (path == location.DatabaseIniPath)
        return SettingsKeys::kAdresa;
    if (path == location.PasswordFilePath)
        return SettingsKeys::kPassw;
    return {};
}

// " v klíči "Adresa" v souboru "dbsetup.ini"", for a sentence that tells where to correct path.
std::string InKey(const std::string& key, const TSettings& settings)
{
    return Czech(u" v klíči ") + Quoted(key) + Czech(u" v souboru ") +
           Quoted(settings.Location.ProgramIniPath);
}

std::string WriterName(const platform::Writer& writer)
{
    switch (writer.kind) {
    case platform::Writer::Kind::User:
        return Czech(u"uživatel ") + Quoted(writer.name);
    case platform::Writer::Kind::Group:
        return Czech(u"skupina ") + Quoted(writer.name);
    case platform::Writer::Kind::Everyone:
        return Czech(u"každý");
    }
    return {};
}

std::string WriterNames(const platform::WriteAccess& access)
{
    std::string writers;
    for (const platform::Writer& writer : access.writers)
        writers += (writers.empty() ? "" : ", ") + WriterName(writer);
    return writers;
}

// Who may change a file, or create it in its folder: the system's list where it has one that is
// simple to tell (POSIX), else that an administrator may (Windows). subject names the file, or
// is empty where the sentence before has named it.
std::string WhoMay(const std::string& subject, const platform::WriteAccess& access)
{
    if (access.writers.empty())
        return Czech(u"Ke změně souborů ve složce ") + Quoted(access.folder) +
               Czech(u" jsou potřeba práva správce.");
    if (!access.fileExists)
        return Czech(u"Soubory ve složce ") + Quoted(access.folder) + Czech(u" smí vytvářet: ") +
               WriterNames(access) + ".";
    if (subject.empty())
        return Czech(u"Smí jej měnit: ") + WriterNames(access) + ".";
    return subject + Czech(u" smí měnit: ") + WriterNames(access) + ".";
}

// "uživatel "jana" na počítači "PC7" (17. 12. 2026 v 9:05)", as the holder's lock file tells it.
std::string LockHolderText(const storage::LockHolder& holder)
{
    const std::time_t since = static_cast<std::time_t>(holder.since);
    const std::tm* local = std::localtime(&since);
    char when[64] = {};
    if (local)
        std::snprintf(when, sizeof when, "%d. %d. %d v %d:%02d", local->tm_mday, local->tm_mon + 1,
                      local->tm_year + 1900, local->tm_hour, local->tm_min);
    std::string text =
        holder.user.empty() ? Czech(u"jiný uživatel") : Czech(u"uživatel ") + Quoted(holder.user);
    if (!holder.computer.empty())
        text += Czech(u"\rna počítači ") + Quoted(holder.computer);
    if (local)
        text += Czech(u" (") + when + ")";
    return text;
}

std::string UntrustedValue(const std::string& key, const std::string& programIniPath)
{
    return Czech(u"Hodnota klíče ") + Quoted(key) + Czech(u" v souboru ") + Quoted(programIniPath) +
           Czech(u"\rje delší, než ji program dokáže celou přečíst (") +
           NumberText(PrivateProfile::kMaxValueLength) +
           Czech(u" znaků),\ra mohla by tedy vést k jinému souboru nebo sekci.");
}

std::string ReadOnlyAdvice(bool several)
{
    return several ? Czech(u"Chcete-li změny uložit, povolte v jejich vlastnostech zápis.")
                   : Czech(u"Chcete-li změny uložit, povolte v jeho vlastnostech zápis.");
}

std::string NotWritable(const TSaveRefusal& refusal)
{
    const std::string path = Quoted(refusal.path);
    if (!refusal.access)
        return Czech(u"Do souboru ") + path + Czech(u" nelze zapisovat") +
               WithNumber(refusal.failure) + ".";
    if (refusal.access->answer == platform::WriteAccess::Answer::ReadOnly)
        return Czech(u"Soubor ") + path + Czech(u" je určen jen pro čtení.\r") +
               ReadOnlyAdvice(false);
    return (refusal.access->fileExists ? Czech(u"Nemáte oprávnění měnit soubor ")
                                       : Czech(u"Nemáte oprávnění vytvořit soubor ")) +
           path + ".\r" + WhoMay({}, *refusal.access);
}

// Which of the settings a path of a pair of aliases is.
enum class Named { ProgramIni, DatabaseIni, PasswordFile, Program };

// The first of a pair is one of the three files, the second the password file or a program
// (Settings::AliasedFiles); a name that two of them share is taken in that order.
Named FirstOfPair(const std::string& path, const TSettings& settings)
{
    if (path == settings.Location.ProgramIniPath)
        return Named::ProgramIni;
    if (path == settings.Location.DatabaseIniPath)
        return Named::DatabaseIni;
    return Named::PasswordFile;
}

Named SecondOfPair(const std::string& path, const TSettings& settings)
{
    const std::vector<std::string>& others = settings.Program.OtherExecutablePaths;
    if (path == settings.Program.ExecutablePath ||
        std::find(others.begin(), others.end(), path) != others.end())
        return Named::Program;
    return Named::PasswordFile;
}

// What is wrong with a pair of names of one file, and how to correct it.
struct AliasText
{
    std::string what;
    std::string correction;
};

AliasText Aliased(const TSaveRefusal& pair, const TSettings& settings)
{
    const std::string programIni = Quoted(settings.Location.ProgramIniPath);
    const Named first = FirstOfPair(pair.path, settings);
    const Named second = SecondOfPair(pair.other, settings);
    if (second == Named::Program) {
        if (first == Named::ProgramIni)
            return {Czech(u"Soubor ") + programIni + Czech(u" je týž soubor jako program ") +
                        Quoted(pair.other) + ".",
                    Czech(u"Nahraďte jej obyčejným souborem.")};
        const char* key =
            first == Named::DatabaseIni ? SettingsKeys::kAdresa : SettingsKeys::kPassw;
        std::string what =
            Czech(u"Klíč ") + Quoted(key) + Czech(u" v souboru ") + programIni + "\r";
        if (pair.path == pair.other)
            what += Czech(u"vede na program ") + Quoted(pair.other) + ".";
        else
            what += Czech(u"vede na soubor ") + Quoted(pair.path) + Czech(u", což je program ") +
                    Quoted(pair.other) + ".";
        return {what, Czech(u"Opravte tento klíč.")};
    }
    if (first == Named::ProgramIni) {
        std::string what = Czech(u"Klíč ") + Quoted(SettingsKeys::kPassw) + Czech(u" v souboru ") +
                           programIni + Czech(u" vede na tento soubor sám");
        if (pair.other != pair.path)
            what += " (" + Quoted(pair.other) + ")";
        return {what + ".", Czech(u"Opravte tento klíč.")};
    }
    std::string what = Czech(u"Klíče \"Adresa\" a \"Passw\" v souboru ") + programIni +
                       Czech(u"\rvedou na jeden a tentýž soubor ") +
                       (pair.path == pair.other
                            ? Quoted(pair.path)
                            : "(" + Quoted(pair.path) + Czech(u" a ") + Quoted(pair.other) + ")") +
                       ".";
    return {what, Czech(u"Opravte jeden z nich.")};
}

std::string Reason(const TSaveRefusal& refusal, const TSettings& settings)
{
    const std::string path = Quoted(refusal.path);
    const std::string key = KeyNaming(refusal.path, settings);
    switch (refusal.reason) {
    case TSaveRefusal::Reason::RefusedAtStart:
        return Czech(u"Soubor ") + path +
               Czech(u" se při spuštění programu nepodařilo načíst,\ra proto se do něj nic "
                     u"nezapíše.");
    case TSaveRefusal::Reason::NotAFile:
        return Czech(u"Místo souboru ") + path + Czech(u" je složka nebo jiný objekt.") +
               (key.empty() ? "" : Czech(u"\rOpravte cestu") + InKey(key, settings) + ".");
    case TSaveRefusal::Reason::MissingFolder:
        return Czech(u"Složka pro soubor ") + path + Czech(u" neexistuje.") +
               (key.empty()
                    ? Czech(u" Vytvořte ji.")
                    : Czech(u"\rVytvořte ji, nebo opravte cestu") + InKey(key, settings) + ".");
    case TSaveRefusal::Reason::Unreadable:
        return Czech(u"Soubor ") + path + Czech(u" nelze přečíst") + WithNumber(refusal.failure) +
               ".";
    case TSaveRefusal::Reason::Aliased: {
        const AliasText alias = Aliased(refusal, settings);
        return alias.what + "\r" + alias.correction;
    }
    case TSaveRefusal::Reason::SectionName:
        return Czech(u"Sekci ") + Quoted(refusal.other) + Czech(u" nelze zapsat do souboru ") +
               path + Czech(u" tak,\raby ji bylo možné znovu načíst. Opravte klíč ") +
               Quoted(SettingsKeys::kSekce) + Czech(u" v souboru ") +
               Quoted(settings.Location.ProgramIniPath) + ".";
    case TSaveRefusal::Reason::TooLarge:
        return Czech(u"Soubor ") + path + Czech(u" by po uložení byl větší než ") + TooLargeSize() +
               ".";
    case TSaveRefusal::Reason::FileSizeLimit:
        return Czech(u"Soubor ") + path +
               Czech(u" by po uložení byl větší,\rnež smí program podle nastavení systému zapsat.");
    case TSaveRefusal::Reason::NotWritable:
        return NotWritable(refusal);
    case TSaveRefusal::Reason::InUse:
        return Czech(u"Soubor ") + path +
               Czech(u" právě používá jiný program.\rZavřete jej v ostatních programech a zkuste "
                     u"to prosím znovu.");
    case TSaveRefusal::Reason::NameTooLong:
        return Czech(u"Cesta k souboru ") + path + Czech(u" je delší, než systém dovolí.\r") +
               (key.empty() ? Czech(u"Přesuňte program do složky s kratší cestou.")
                            : Czech(u"Zkraťte ji") + InKey(key, settings) + ".");
    case TSaveRefusal::Reason::Unsettled:
        return Czech(u"Soubor ") + path +
               Czech(u" se po přerušeném uložení nepodařilo zkontrolovat") +
               WithNumber(refusal.failure) +
               Czech(u".\rZajistěte, aby byl soubor dostupný, a zkuste to prosím znovu.");
    case TSaveRefusal::Reason::ChangedMeanwhile:
        return Czech(u"Soubor ") + path +
               Czech(u" právě mění jiný program. Zkuste to prosím znovu.");
    case TSaveRefusal::Reason::UntrustedValue:
        return UntrustedValue(refusal.other, refusal.path) + Czech(u"\rZkraťte ji.");
    case TSaveRefusal::Reason::Cancelled:
        return {};
    case TSaveRefusal::Reason::Busy:
        if (refusal.holder)
            return Czech(u"Soubory nastavení právě ukládá ") + LockHolderText(*refusal.holder) +
                   Czech(u".\rPočkejte, až uložení dokončí, a zkuste to prosím znovu.");
        return Czech(u"Soubory nastavení právě zapisuje jiný program. Zkuste to prosím znovu.");
    case TSaveRefusal::Reason::Unlockable:
        return (refusal.path.empty()
                    ? Czech(u"Program nemůže zajistit")
                    : Czech(u"Ve složce ") + path + Czech(u" nemůže program zajistit")) +
               Czech(u", aby soubory nastavení\rneukládal zároveň jiný program") +
               WithNumber(refusal.failure) +
               Czech(u".\rOvěřte, že je složka dostupná a že je na jejím disku volné místo,\ra "
                     u"zkuste to prosím znovu.");
    }
    return {};
}

} // namespace

std::string BlankName()
{
    return Czech(u"Nebyl zadán název databáze...");
}

std::string Confirmation()
{
    return Czech(u"Provedené změny jsou nevratné !!!\r\rJejich nesprávné zadání může způsobit "
                 u"nefunkčnost celého programu !\r\rChcet přesto pokračovat ?");
}

std::string Success()
{
    return Czech(u"Provedené změny byly úspěšně zapsány...");
}

std::string WriteFailure(const std::string& path)
{
    return Czech(u"Provedené změny se nepodařilo zapsat...\r\rChyba při zápisu do souboru \"") +
           path + "\"...";
}

std::string UntrustedValues(const std::vector<std::string>& keys, const std::string& programIniPath)
{
    std::string text;
    for (const std::string& key : keys)
        text += (text.empty() ? "" : "\r\r") + UntrustedValue(key, programIniPath);
    if (!text.empty())
        text += (keys.size() == 1 ? Czech(u"\r\rProgram proto změny neuloží.\rZkraťte tuto hodnotu "
                                          u"v souboru ")
                                  : Czech(u"\r\rProgram proto změny neuloží.\rZkraťte tyto hodnoty "
                                          u"v souboru ")) +
                Quoted(programIniPath) + ".";
    return text;
}

std::string LocksTakenOver(const std::vector<storage::LockHolder>& holders)
{
    std::string text;
    for (const storage::LockHolder& holder : holders)
        text += (text.empty() ? "" : "\r\r") + Czech(u"Soubory nastavení začal ukládat ") +
                LockHolderText(holder) +
                Czech(u", jeho program však už neběží,\ra toto uložení proto na něj nečekalo. "
                      u"Jeho změny se nemusely uložit.");
    return text;
}

std::string ValuesChangedMeanwhile(const std::vector<TConflict>& conflicts)
{
    // The fields by the labels the dialog shows them under.
    static const struct
    {
        const char* key;
        std::u16string_view label;
    } kLabels[] = {{SettingsKeys::kHost, u"Host"},
                   {SettingsKeys::kUser, u"User"},
                   {"Password", u"Password"},
                   {SettingsKeys::kDatabase, u"Name"},
                   {SettingsKeys::kMaxSegmentSQL, u"Max. velikost segmentu souboru (B)"},
                   {SettingsKeys::kMinZip, u"Min. velikost souboru pro zipování (B)"}};
    std::string text = Czech(u"Od otevření dialogu změnil jiný program tato nastavení:\r");
    for (const TConflict& conflict : conflicts) {
        std::string label = conflict.field;
        for (const auto& known : kLabels)
            if (conflict.field == known.key)
                label = Czech(known.label);
        text += "\r" + Quoted(label);
        if (conflict.field == "Password")
            text += Czech(u" (heslo se nezobrazuje)");
        else
            text += Czech(u": nyní ") + Quoted(conflict.theirs) + Czech(u", v dialogu ") +
                    Quoted(conflict.shown);
    }
    return text + Czech(u"\r\rPonechat hodnoty jiného programu a uložit jen vaše změny (Ano),\r"
                        u"nebo vše přepsat hodnotami z dialogu (Ne)? Storno nic neuloží.");
}

std::string JournalFailure(const std::vector<std::string>& folders)
{
    return Czech(u"Provedené změny se nepodařilo zapsat...\r\rZálohu souborů, podle které by je "
                 u"program mohl po přerušení vrátit,\rnelze uložit do žádné z těchto "
                 u"složek:\r") +
           PathLines(folders) +
           Czech(u"\r\rUvolněte místo na disku nebo ověřte, že do těchto složek smíte "
                 u"zapisovat,\ra zkuste to prosím znovu.");
}

std::string Number(const base::Failure& failure)
{
    return CommonUtils::IntToText(failure.Number());
}

std::string FieldRefused(const TFieldRefusal& refusal)
{
    static constexpr const char* kLabels[] = {"Host", "User", "Password", "Name"};
    const std::string label = Quoted(kLabels[static_cast<int>(refusal.field)]);
    switch (refusal.reason) {
    case TFieldRefusal::Reason::BlankName:
        return BlankName();
    case TFieldRefusal::Reason::Unstorable:
        return Czech(u"Pole ") + label +
               Czech(u" obsahuje znaky, které nelze uložit.\rOdstraňte je nebo je nahraďte "
                     u"jinými.");
    case TFieldRefusal::Reason::TooLong:
        return Czech(u"Pole ") + label + Czech(u" je příliš dlouhé: uložit lze nejvýše ") +
               NumberText(MaxIniValueLength()) + Czech(u" znaků.");
    }
    return {};
}

std::string SaveRefused(const TSaveRefusal& refusal, const TSettings& settings)
{
    // A save that waited in vain was never refused: it may well go through on the next try.
    if (refusal.reason == TSaveRefusal::Reason::Busy)
        return Czech(u"Provedené změny se nepodařilo zapsat...\r\r") + Reason(refusal, settings);
    return Czech(kNotSaved) + Reason(refusal, settings);
}

std::string RefusedFile(const TRefusedFile& file, const TSettings& settings)
{
    const std::string key = KeyNaming(file.Path, settings);
    std::string reason;
    switch (file.Refusal.Why()) {
    case base::Failure::Reason::TooLarge:
        reason = Czech(u"Soubor je větší než ") + TooLargeSize() + ".";
        break;
    case base::Failure::Reason::NotARegularFile:
        reason = Czech(u"Nejde o obyčejný soubor.") +
                 (key.empty() ? "" : Czech(u"\rOpravte cestu") + InKey(key, settings) + ".");
        break;
    case base::Failure::Reason::NameTooLong:
        reason = Czech(u"Cesta k souboru je delší, než systém dovolí.\r") +
                 (key.empty() ? Czech(u"Přesuňte program do složky s kratší cestou.")
                              : Czech(u"Zkraťte ji") + InKey(key, settings) + ".");
        break;
    default:
        reason = Czech(u"Systém jej nedovolí přečíst (chyba ") + Number(file.Refusal) + ").";
        break;
    }
    return Czech(u"Soubor ") + Quoted(file.Path) + Czech(u" nelze načíst...\r\r") + reason +
           Czech(u"\r\rMísto jeho obsahu se použijí výchozí hodnoty\ra při uložení se do něj nic "
                 u"nezapíše.");
}

std::string AliasedFiles(const std::vector<TSaveRefusal>& aliased, const TSettings& settings)
{
    // Two pairs can say the same: Adresa and Passw both naming the program INI file.
    std::vector<std::string> told;
    for (const TSaveRefusal& pair : aliased) {
        const AliasText alias = Aliased(pair, settings);
        const std::string paragraph = alias.what + "\r" + alias.correction;
        if (std::find(told.begin(), told.end(), paragraph) == told.end())
            told.push_back(paragraph);
    }
    std::string text;
    for (const std::string& paragraph : told)
        text += paragraph + "\r\r";
    if (!text.empty())
        text += Czech(u"Uložení by soubor poškodilo, a proto se do té doby nic neuloží.");
    return text;
}

std::string FilesPutBack(const std::vector<std::string>& paths, bool atStart)
{
    if (paths.empty())
        return {};
    const bool one = paths.size() == 1;
    std::string text = Czech(kInterrupted) + ".\r" +
                       (one ? Czech(u"Tento soubor byl vrácen do stavu před ním:\r")
                            : Czech(u"Tyto soubory byly vráceny do stavu před ním:\r")) +
                       PathLines(paths);
    if (atStart)
        text += Czech(u"\r\rZměny z přerušeného uložení v ") +
                (one ? Czech(u"něm nejsou") : Czech(u"nich nejsou")) +
                Czech(u".\rZkontrolujte nastavení a uložte je znovu.");
    return text;
}

std::string FilesChangedMeanwhile(const std::vector<storage::RecoveryReport::Changed>& files)
{
    std::string text;
    for (const storage::RecoveryReport::Changed& file : files)
        text += (text.empty() ? "" : "\r\r") + Czech(kInterrupted) + Czech(u", soubor ") +
                Quoted(file.path) +
                Czech(u"\rse však od té doby změnil, a proto zůstal, jak je.\rJeho obsah z doby "
                      u"před přerušeným uložením je uschován v souboru:\r\r") +
                Quoted(file.copy);
    if (!text.empty())
        text += Czech(u"\r\rZkontrolujte, zda je nastavení správné.");
    return text;
}

std::string FilesUnsettled(const std::vector<storage::RecoveryReport::Unsettled>& files)
{
    if (files.empty())
        return {};
    const bool one = files.size() == 1;
    std::string text =
        Czech(kInterrupted) + (one ? Czech(u"\ra tento soubor se teď nepodařilo zkontrolovat:\r")
                                   : Czech(u"\ra tyto soubory se teď nepodařilo zkontrolovat:\r"));
    for (const storage::RecoveryReport::Unsettled& file : files)
        text += "\r" + Quoted(file.path) + WithNumber(file.failure);
    return text + (one ? Czech(u"\r\rProgram jej nenačte ani do něj nic nezapíše.\rZajistěte, "
                               u"aby byl soubor dostupný, a spusťte program znovu;\rpři spuštění "
                               u"jej zkontroluje.")
                       : Czech(u"\r\rProgram je nenačte ani do nich nic nezapíše.\rZajistěte, "
                               u"aby byly soubory dostupné, a spusťte program znovu;\rpři "
                               u"spuštění je zkontroluje."));
}

std::string DamagedJournals(const std::vector<storage::RecoveryReport::Damaged>& journals)
{
    std::string text;
    for (const storage::RecoveryReport::Damaged& journal : journals) {
        text += (text.empty() ? "" : "\r\r") +
                Czech(u"Záloha z přerušeného uložení nastavení je poškozená,\ra proto podle ní "
                      u"nelze nic vrátit.");
        if (journal.paths.size() == 1)
            text += Czech(u" Týká se souboru ") + Quoted(journal.paths.front()) + ".";
        else if (!journal.paths.empty())
            text += Czech(u" Týká se těchto souborů:\r") + PathLines(journal.paths) + "\r";
        if (!journal.copy.empty())
            text += Czech(u"\rZáloha je uschována v souboru:\r\r") + Quoted(journal.copy);
    }
    if (!text.empty())
        text += Czech(u"\r\rZkontrolujte, zda je nastavení správné.");
    return text;
}

std::string UnwritableFiles(const std::vector<TSaveRefusal>& unwritable, bool offerRestart)
{
    std::vector<const TSaveRefusal*> denied;
    std::vector<std::string> readOnly;
    for (const TSaveRefusal& file : unwritable) {
        if (file.access->answer == platform::WriteAccess::Answer::ReadOnly)
            readOnly.push_back(file.path);
        else
            denied.push_back(&file);
    }
    std::string text;
    if (denied.size() == 1) {
        const TSaveRefusal& file = *denied.front();
        text = (file.access->fileExists ? Czech(u"Nemáte oprávnění měnit soubor nastavení ")
                                        : Czech(u"Nemáte oprávnění vytvořit soubor nastavení ")) +
               Quoted(file.path) + Czech(u",\ra proto program změny neuloží.\r\r") +
               WhoMay({}, *file.access);
    } else if (!denied.empty()) {
        const bool creating = std::any_of(denied.begin(), denied.end(), [](const auto* file) {
            return !file->access->fileExists;
        });
        text = (creating ? Czech(u"Nemáte oprávnění měnit nebo vytvořit tyto soubory nastavení,\r"
                                 u"a proto program změny neuloží:\r")
                         : Czech(u"Nemáte oprávnění měnit tyto soubory nastavení,\ra proto "
                                 u"program změny neuloží:\r"));
        // The same users and groups for every file are told once.
        const bool sameWriters =
            !creating && !denied.front()->access->writers.empty() &&
            std::all_of(denied.begin(), denied.end(), [&](const auto* file) {
                return WriterNames(*file->access) == WriterNames(*denied.front()->access);
            });
        std::vector<std::string> who;
        for (const TSaveRefusal* file : denied) {
            text += "\r" + Quoted(file->path);
            const std::string may =
                sameWriters ? Czech(u"Smí je měnit: ") + WriterNames(*file->access) + "."
                            : WhoMay(Czech(u"Soubor ") + Quoted(file->path), *file->access);
            if (std::find(who.begin(), who.end(), may) == who.end())
                who.push_back(may);
        }
        for (const std::string& may : who)
            text += "\r\r" + may;
    }
    if (!readOnly.empty()) {
        // After the files this user may not change, the consequence has been told.
        const bool one = readOnly.size() == 1;
        const std::u16string_view consequence =
            denied.empty() ? u",\ra proto program změny neuloží" : u"";
        if (one)
            text += (text.empty() ? "" : "\r\r") + Czech(u"Soubor nastavení ") +
                    Quoted(readOnly.front()) + Czech(u" je určen jen pro čtení") +
                    Czech(consequence) + ".\r";
        else
            text += (text.empty() ? "" : "\r\r") +
                    Czech(u"Tyto soubory nastavení jsou určeny jen pro čtení") +
                    Czech(consequence) + ":\r" + PathLines(readOnly) + "\r\r";
        text += ReadOnlyAdvice(!one);
    }
    if (offerRestart)
        text += Czech(u"\r\rSpustit program znovu s právy správce?");
    return text;
}

std::string AdministratorRestartFailed(const base::Failure& failure)
{
    return Czech(u"Program se nepodařilo spustit znovu s právy správce") + WithNumber(failure) +
           Czech(u".\r\rBez nich nepůjde změny uložit. Spusťte program příkazem\r\"Spustit jako "
                 u"správce\" z jeho místní nabídky.");
}

std::string AdministratorRightsNotGained(const std::vector<TSaveRefusal>& unwritable)
{
    return Czech(u"Práva správce se nepodařilo získat: program byl spuštěn znovu, ale systém mu "
                 u"je nepřidělil.\r\r") +
           UnwritableFiles(unwritable, false);
}

std::string VirtualStoreCopy(const std::string& path, const std::string& copy)
{
    return Czech(u"Systém Windows vytvořil pro starší programy kopii souboru nastavení:\r\r"
                 u"Soubor: ") +
           Quoted(path) + Czech(u"\rKopie: ") + Quoted(copy) +
           Czech(u"\r\rStarší program, který tato nastavení používá, může číst místo souboru "
                 u"tuto kopii.\rTento program mění jen soubor samotný, ne kopii.\rAby se změny "
                 u"projevily, odstraňte nebo přejmenujte kopii.");
}

std::string UnusableProgramFolder(const std::string& spelledFolder)
{
    if (spelledFolder.empty())
        return Czech(u"Nelze zjistit, ve které složce program leží,\ra tedy ani kde jsou jeho "
                     u"soubory nastavení.");
    return Czech(u"Program nelze spustit ze složky ") +
           Quoted(CodePage1250::FromUtf8OrReplaced(spelledFolder)) +
           Czech(u".\r\rNázev složky obsahuje znaky, se kterými program neumí pracovat,\ra program "
                 u"by v ní nenašel své soubory nastavení.\rPřesuňte program do složky s jiným "
                 u"názvem.");
}

std::string OutOfMemory()
{
    return Czech(u"Programu došla paměť, a proto musí skončit.");
}

std::string UnexpectedError()
{
    return Czech(u"Program musí skončit kvůli neočekávané chybě.");
}

} // namespace FormTexts
