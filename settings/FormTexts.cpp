#include "FormTexts.h"

#include "CodePage1250.h"
#include "CommonUtils.h"
#include "FileLimits.h"
#include "PrivateProfile.h"

#include <algorithm>
#include <ctime>

namespace SettingsForm::FormTexts {
namespace {

// Czech as the source spells it, in the code page the message box takes.
std::string Czech(std::u16string_view text)
{
    return CodePage1250::FromUnicode(text).bytes;
}

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

std::string NumberText(std::uint64_t number)
{
    return CommonUtils::IntToText(static_cast<std::int32_t>(number));
}

std::string WithNumber(const std::optional<platform::Failure>& failure)
{
    return failure ? Czech(u" (chyba ") + Number(*failure) + ")" : std::string();
}

std::string TooLargeSize()
{
    return NumberText(storage::kMaxSettingsFileSize >> 20) + " MB";
}

const std::u16string_view kNotSaved = u"Provedené změny nelze uložit, nic nebylo zapsáno.\r\r";

std::string WriterName(const platform::Writer& writer)
{
    switch (writer.kind) {
    case platform::Writer::Kind::User:
        return Czech(u"uživatel ") + writer.name;
    case platform::Writer::Kind::Group:
        return Czech(u"skupina ") + writer.name;
    case platform::Writer::Kind::Everyone:
        return Czech(u"každý");
    }
    return {};
}

// Who may change the file at path, or create it in its folder: the system's list where it has one
// that is simple to tell (POSIX), else that an administrator may (Windows).
std::string WhoMay(const std::string& path, const platform::WriteAccess& access)
{
    if (access.writers.empty())
        return Czech(u"Ke změně souborů ve složce ") + Quoted(access.folder) +
               Czech(u" jsou potřeba práva správce.");
    std::string writers;
    for (const platform::Writer& writer : access.writers)
        writers += (writers.empty() ? "" : ", ") + WriterName(writer);
    return (access.fileExists ? Czech(u"Soubor ") + Quoted(path) + Czech(u" smí měnit: ")
                              : Czech(u"Soubory ve složce ") + Quoted(access.folder) +
                                    Czech(u" smí vytvářet: ")) +
           writers + ".";
}

// "uživatel jana na počítači PC7 od 17. 12. 2026 9:05", as the holder's lock file tells it.
std::string LockHolderText(const storage::LockHolder& holder)
{
    const std::time_t since = static_cast<std::time_t>(holder.since);
    char when[64] = {};
    std::strftime(when, sizeof when, "%d. %m. %Y %H:%M", std::localtime(&since));
    std::string text = Czech(u"uživatel ") + (holder.user.empty() ? "?" : holder.user);
    if (!holder.computer.empty())
        text += Czech(u" na počítači ") + holder.computer;
    return text + Czech(u" od ") + when;
}

std::string UntrustedValue(const std::string& key, const std::string& programIniPath)
{
    return Czech(u"Hodnota klíče ") + key + Czech(u" v souboru ") + Quoted(programIniPath) +
           Czech(u" je delší, než ji program dokáže celou přečíst (") +
           NumberText(PrivateProfile::kMaxValueLength) +
           Czech(u" znaků), a mohla by tedy vést k jinému souboru nebo sekci.");
}

std::string NotWritable(const TSaveRefusal& refusal)
{
    const std::string path = Quoted(refusal.path);
    if (!refusal.access)
        return Czech(u"Do souboru ") + path + Czech(u" nelze zapisovat") +
               WithNumber(refusal.failure) + ".";
    if (refusal.access->answer == platform::WriteAccess::Answer::ReadOnly)
        return Czech(u"Soubor ") + path + Czech(u" je určen jen pro čtení.");
    return (refusal.access->fileExists ? Czech(u"Tento uživatel nesmí měnit soubor ")
                                       : Czech(u"Tento uživatel nesmí vytvořit soubor ")) +
           path + ". " + WhoMay(refusal.path, *refusal.access);
}

std::string Reason(const TSaveRefusal& refusal)
{
    const std::string path = Quoted(refusal.path);
    switch (refusal.reason) {
    case TSaveRefusal::Reason::RefusedAtStart:
        return Czech(u"Soubor ") + path +
               Czech(u" se při spuštění programu nepodařilo načíst, a proto se do něj nic "
                     u"nezapíše.");
    case TSaveRefusal::Reason::NotAFile:
        return Czech(u"Místo souboru ") + path + Czech(u" je složka nebo jiný objekt.");
    case TSaveRefusal::Reason::MissingFolder:
        return Czech(u"Složka pro soubor ") + path + Czech(u" neexistuje.");
    case TSaveRefusal::Reason::Unreadable:
        return Czech(u"Soubor ") + path + Czech(u" nelze přečíst") + WithNumber(refusal.failure) +
               ".";
    case TSaveRefusal::Reason::Aliased:
        return Czech(u"Soubory ") + path + Czech(u" a ") + Quoted(refusal.other) +
               Czech(u" jsou jeden a tentýž soubor.");
    case TSaveRefusal::Reason::SectionName:
        return Czech(u"Sekci ") + Quoted(refusal.other) + Czech(u" nelze zapsat do souboru ") +
               path + Czech(u" tak, aby ji bylo možné znovu načíst.");
    case TSaveRefusal::Reason::TooLarge:
        return Czech(u"Soubor ") + path + Czech(u" by po uložení byl větší než ") + TooLargeSize() +
               ".";
    case TSaveRefusal::Reason::FileSizeLimit:
        return Czech(u"Soubor ") + path +
               Czech(u" by po uložení byl větší, než smí program podle nastavení systému zapsat.");
    case TSaveRefusal::Reason::NotWritable:
        return NotWritable(refusal);
    case TSaveRefusal::Reason::InUse:
        return Czech(u"Soubor ") + path + Czech(u" právě používá jiný program.");
    case TSaveRefusal::Reason::NameTooLong:
        return Czech(u"Cesta k souboru ") + path + Czech(u" je delší, než systém dovolí.");
    case TSaveRefusal::Reason::Unsettled:
        return Czech(u"Soubor ") + path +
               Czech(u" zůstal po přerušeném uložení nastavení nezkontrolovaný") +
               WithNumber(refusal.failure) + ".";
    case TSaveRefusal::Reason::ChangedMeanwhile:
        return Czech(u"Soubor ") + path +
               Czech(u" právě mění jiný program. Zkuste to prosím znovu.");
    case TSaveRefusal::Reason::UntrustedValue:
        return UntrustedValue(refusal.other, refusal.path);
    case TSaveRefusal::Reason::Cancelled:
        return {};
    case TSaveRefusal::Reason::Busy:
        if (refusal.holder)
            return Czech(u"Soubory nastavení právě ukládá ") + LockHolderText(*refusal.holder) +
                   Czech(u". Zkuste to prosím znovu.");
        return Czech(u"Soubory nastavení právě zapisuje jiný program. Zkuste to prosím znovu.");
    case TSaveRefusal::Reason::Unlockable:
        return Czech(u"Soubory nastavení nelze zamknout pro zápis") + WithNumber(refusal.failure) +
               ".";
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
        text += Czech(u"\r\rProgram změny neuloží. Zkraťte hodnotu v souboru ") +
                Quoted(programIniPath) + ".";
    return text;
}

std::string LocksTakenOver(const std::vector<storage::LockHolder>& holders)
{
    std::string text;
    for (const storage::LockHolder& holder : holders)
        text += (text.empty() ? "" : "\r\r") +
                Czech(u"Soubory nastavení měl zamčené pro ukládání ") + LockHolderText(holder) +
                Czech(u", jeho program však už neběží. Zámek převzalo toto uložení.");
    return text;
}

std::string ValuesChangedMeanwhile(const std::vector<TConflict>& conflicts)
{
    std::string text = Czech(u"Od otevření dialogu změnil jiný program tato nastavení:\r");
    for (const TConflict& conflict : conflicts) {
        text += "\r" + conflict.field;
        if (conflict.field != "Password")
            text += Czech(u": nyní ") + Quoted(conflict.theirs) + Czech(u", v dialogu ") +
                    Quoted(conflict.shown);
    }
    return text + Czech(u"\r\rPonechat hodnoty jiného programu (Ano), nebo je přepsat hodnotami z "
                        u"dialogu (Ne)?");
}

std::string JournalFailure(const std::vector<std::string>& folders)
{
    std::string text = Czech(u"Provedené změny se nepodařilo zapsat...\r\rZáznam pro jejich "
                             u"případné vrácení nelze uložit do žádné z těchto složek:\r");
    for (const std::string& folder : folders)
        text += "\r" + Quoted(folder);
    return text;
}

std::string Number(const platform::Failure& failure)
{
    return CommonUtils::IntToText(failure.Number());
}

std::string FieldRefused(const TFieldRefusal& refusal)
{
    static constexpr const char* kLabels[] = {"Host", "User", "Password", "Name"};
    const std::string label = kLabels[static_cast<int>(refusal.field)];
    switch (refusal.reason) {
    case TFieldRefusal::Reason::BlankName:
        return BlankName();
    case TFieldRefusal::Reason::Unstorable:
        return Czech(u"Pole „") + label + Czech(u"“ obsahuje znaky, které nelze uložit.");
    case TFieldRefusal::Reason::TooLong:
        return Czech(u"Pole „") + label + Czech(u"“ je příliš dlouhé: uložit lze nejvýše ") +
               NumberText(MaxIniValueLength()) + Czech(u" znaků.");
    }
    return {};
}

std::string SaveRefused(const TSaveRefusal& refusal)
{
    // A save that waited in vain was never refused: it may well go through on the next try.
    if (refusal.reason == TSaveRefusal::Reason::Busy)
        return Czech(u"Provedené změny se nepodařilo zapsat...\r\r") + Reason(refusal);
    return Czech(kNotSaved) + Reason(refusal);
}

std::string RefusedFile(const TRefusedFile& file)
{
    std::string reason;
    switch (file.Refusal.Why()) {
    case platform::Failure::Reason::TooLarge:
        reason = Czech(u"Soubor je větší než ") + TooLargeSize() + ".";
        break;
    case platform::Failure::Reason::NotARegularFile:
        reason = Czech(u"Nejde o obyčejný soubor.");
        break;
    case platform::Failure::Reason::NameTooLong:
        reason = Czech(u"Cesta k souboru je delší, než systém dovolí.");
        break;
    default:
        reason = Czech(u"Systém jej nedovolí přečíst (chyba ") + Number(file.Refusal) + ").";
        break;
    }
    return Czech(u"Soubor ") + Quoted(file.Path) + Czech(u" nelze načíst...\r\r") + reason +
           Czech(u"\r\rMísto jeho obsahu se použijí výchozí hodnoty a při uložení se do něj nic "
                 u"nezapíše.");
}

std::string AliasedFiles(const TSaveRefusal& aliased, const std::string& programIniPath)
{
    return Reason(aliased) +
           Czech(u"\r\rUložení by jeden z nich přepsalo obsahem druhého, a proto se nic neuloží. "
                 u"Opravte klíče Adresa a Passw v souboru ") +
           Quoted(programIniPath) + ".";
}

std::string FilesPutBack(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return {};
    std::string text = Czech(u"Minulé uložení nastavení bylo přerušeno. Tyto soubory byly vráceny "
                             u"do stavu před ním:\r");
    for (const std::string& path : paths)
        text += "\r" + Quoted(path);
    return text;
}

std::string FilesChangedMeanwhile(const std::vector<storage::RecoveryReport::Changed>& files)
{
    std::string text;
    for (const storage::RecoveryReport::Changed& file : files)
        text += (text.empty() ? "" : "\r\r") + Czech(u"Soubor ") + Quoted(file.path) +
                Czech(u" se po přerušeném uložení nastavení změnil, a proto zůstal, jak je. "
                      u"Jeho obsah z doby před tímto uložením je v souboru ") +
                Quoted(file.copy) + ".";
    return text;
}

std::string FilesUnsettled(const std::vector<storage::RecoveryReport::Unsettled>& files)
{
    if (files.empty())
        return {};
    std::string text = Czech(u"Minulé uložení nastavení bylo přerušeno a tyto soubory se teď "
                             u"nepodařilo zkontrolovat:\r");
    for (const storage::RecoveryReport::Unsettled& file : files)
        text += "\r" + Quoted(file.path) + WithNumber(file.failure);
    return text + Czech(u"\r\rProgram je nenačte ani do nich nic nezapíše. Zkontroluje je při "
                        u"příštím spuštění, až budou dostupné.");
}

std::string DamagedJournals(const std::vector<storage::RecoveryReport::Damaged>& journals)
{
    std::string text;
    for (const storage::RecoveryReport::Damaged& journal : journals) {
        text += (text.empty() ? "" : "\r\r") +
                Czech(u"Záznam o přerušeném uložení nastavení je poškozený, a proto podle něj "
                      u"nelze nic vrátit.");
        for (const std::string& path : journal.paths)
            text += "\r" + Czech(u"Týkal se souboru ") + Quoted(path) + ".";
        if (!journal.copy.empty())
            text += "\r" + Czech(u"Záznam je uložen v souboru ") + Quoted(journal.copy) + ".";
    }
    return text;
}

std::string UnwritableFiles(const std::vector<TSaveRefusal>& unwritable, bool offerRestart)
{
    std::string text = Czech(u"Tento uživatel nemůže změnit tyto soubory nastavení, a proto "
                             u"program změny neuloží:\r");
    std::vector<std::string> who;
    for (const TSaveRefusal& file : unwritable) {
        const bool readOnly = file.access->answer == platform::WriteAccess::Answer::ReadOnly;
        text += "\r" + Quoted(file.path) + (readOnly ? Czech(u" (jen pro čtení)") : "");
        const std::string may = WhoMay(file.path, *file.access);
        if (!readOnly && std::find(who.begin(), who.end(), may) == who.end())
            who.push_back(may);
    }
    for (const std::string& may : who)
        text += "\r\r" + may;
    if (offerRestart)
        text += Czech(u"\r\rSpustit program znovu s právy správce?");
    return text;
}

std::string AdministratorRightsNotGained(const std::vector<TSaveRefusal>& unwritable)
{
    return Czech(u"Práva správce se nepodařilo získat: program byl spuštěn znovu, ale systém mu "
                 u"je nepřidělil.\r\r") +
           UnwritableFiles(unwritable, false);
}

std::string VirtualStoreCopy(const std::string& path, const std::string& copy)
{
    return Czech(u"Soubor ") + Quoted(path) + Czech(u" má kopii ") + Quoted(copy) +
           Czech(u", kterou si pro starší programy vytvořil systém Windows. Starší program může "
                 u"číst tuto kopii místo souboru, který mění tento program. Ani jeden z nich "
                 u"program nezmění.");
}

std::string UnusableProgramFolder(const std::string& spelledFolder)
{
    if (spelledFolder.empty())
        return Czech(u"Nelze zjistit, ve které složce program leží, a tedy ani kde jsou jeho "
                     u"soubory nastavení.");
    return Czech(u"Program nelze spustit ze složky\r\r") +
           CodePage1250::FromUtf8OrReplaced(spelledFolder) +
           Czech(u"\r\rNázev složky nebo programu obsahuje znaky, které nelze zapsat v kódové "
                 u"stránce 1250, a program by v ní nenašel své soubory nastavení. Přesuňte jej do "
                 u"složky s jiným názvem.");
}

} // namespace SettingsForm::FormTexts
