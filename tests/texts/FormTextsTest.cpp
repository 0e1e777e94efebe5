#include "FormTexts.h"

#include "Cp1250.h"

#include <ctime>
#include <gtest/gtest.h>

namespace {

using base::Failure;
using platform::WriteAccess;
using platform::Writer;
using Reason = TSaveRefusal::Reason;
using Write = storage::WriteRefusal::Reason;

// The role of a path of the settings below.
TFileRole RoleOf(const std::string& path)
{
    if (path.ends_with("dbsetup.ini"))
        return TFileRole::ProgramIni;
    return path.ends_with(".dat") ? TFileRole::PasswordFile : TFileRole::DatabaseIni;
}

TSaveRefusal Refusal(Write reason, std::string path)
{
    const TFileRole role = RoleOf(path);
    return {storage::WriteRefusal{reason, std::nullopt, std::nullopt},
            TNamedFile{role, std::move(path)}};
}

TSaveRefusal Unwritable(std::string path, WriteAccess access)
{
    const TFileRole role = RoleOf(path);
    const Write reason =
        access.answer == WriteAccess::Answer::ReadOnly ? Write::ReadOnly : Write::NotWritable;
    return {storage::WriteRefusal{reason, std::nullopt, access}, TNamedFile{role, std::move(path)}};
}

TSaveRefusal Aliased(TFileRole first, std::string path, TFileRole second, std::string other)
{
    return {Reason::Aliased, TNamedFile{first, std::move(path)},
            TNamedFile{second, std::move(other)}};
}

std::string Box(const TMessage& message)
{
    return message.text.Box();
}

std::string Told(auto what, const TSettings& settings, TNotice::Kind kind = TNotice::Kind::Error)
{
    return Box(FormTexts::Told({kind, std::move(what)}, settings));
}

// The settings of a program in /opt/dbsetup with its files by default.
TSettings Settings()
{
    TSettings settings;
    settings.Program = {"/opt/dbsetup", "/opt/dbsetup/dbsetup.ini", "/opt/dbsetup/dbsetup"};
    settings.Location.ProgramIniPath = "/opt/dbsetup/dbsetup.ini";
    settings.Location.DatabaseIniPath = "/opt/dbsetup/DB.ini";
    settings.Location.PasswordFilePath = "/opt/dbsetup/DB.dat";
    return settings;
}

const std::string kNotSaved = "Provedené změny nelze uložit, nic nebylo zapsáno.\r\r"_cp1250;

const WriteAccess kRootsFile{WriteAccess::Answer::Denied,
                             true,
                             "/opt/dbsetup",
                             {{Writer::Kind::User, "root"}, {Writer::Kind::Group, "adm"}}};
const WriteAccess kRootsFolder{
    WriteAccess::Answer::Denied, false, "/opt/dbsetup", {{Writer::Kind::User, "root"}}};
const WriteAccess kReadOnly{WriteAccess::Answer::ReadOnly, true, "/opt/dbsetup", {}};

// The start tells which files the user may not change and whom to ask (the users and groups the
// system names where it can, else an administrator), and which are read-only; each path once.
TEST(FormTexts, FilesTheUserMayNotChangeNameWhoMayAndWhichAreReadOnly)
{
    const struct
    {
        const char* name;
        std::vector<TSaveRefusal> files;
        bool offerRestart;
        std::string says;
    } cases[] = {
        {"one file",
         {Unwritable("/opt/dbsetup/DB.ini", kRootsFile)},
         false,
         "Nemáte oprávnění měnit soubor nastavení \"/opt/dbsetup/DB.ini\",\ra proto program "
         "změny neuloží.\r\rSmí jej měnit: uživatel \"root\", skupina \"adm\"."_cp1250},
        {"files of several owners, and a read-only one",
         {Unwritable("/opt/dbsetup/DB.ini", kRootsFile),
          Unwritable("/opt/dbsetup/DB.dat", kRootsFolder),
          Unwritable("/opt/dbsetup/dbsetup.ini", kReadOnly)},
         false,
         "Nemáte oprávnění měnit nebo vytvořit tyto soubory nastavení,\ra proto program změny "
         "neuloží:\r\r\"/opt/dbsetup/DB.ini\"\r\"/opt/dbsetup/DB.dat\"\r\r"
         "Soubor \"/opt/dbsetup/DB.ini\" smí měnit: uživatel \"root\", skupina \"adm\".\r\r"
         "Soubory ve složce \"/opt/dbsetup\" smí vytvářet: uživatel \"root\".\r\r"
         "Soubor nastavení \"/opt/dbsetup/dbsetup.ini\" je určen jen pro čtení.\r"
         "Chcete-li změny uložit, povolte v jeho vlastnostech zápis."_cp1250},
        {"files of one owner",
         {Unwritable("/opt/dbsetup/DB.ini", kRootsFile),
          Unwritable("/opt/dbsetup/DB.dat", kRootsFile)},
         false,
         "Nemáte oprávnění měnit tyto soubory nastavení,\ra proto program změny neuloží:\r\r"
         "\"/opt/dbsetup/DB.ini\"\r\"/opt/dbsetup/DB.dat\"\r\r"
         "Smí je měnit: uživatel \"root\", skupina \"adm\"."_cp1250},
        {"read-only files alone",
         {Unwritable("/opt/dbsetup/DB.ini", kReadOnly),
          Unwritable("/opt/dbsetup/DB.dat", kReadOnly)},
         false,
         "Tyto soubory nastavení jsou určeny jen pro čtení,\ra proto program změny neuloží:\r\r"
         "\"/opt/dbsetup/DB.ini\"\r\"/opt/dbsetup/DB.dat\"\r\r"
         "Chcete-li změny uložit, povolte v jejich vlastnostech zápis."_cp1250},
        {"Program Files",
         {Unwritable("C:\\Program Files\\Firma\\DB.ini",
                     {WriteAccess::Answer::Denied, true, "C:\\Program Files\\Firma", {}}),
          Unwritable("C:\\Program Files\\Firma\\DB.dat",
                     {WriteAccess::Answer::Denied, true, "C:\\Program Files\\Firma", {}})},
         true,
         "Nemáte oprávnění měnit tyto soubory nastavení,\ra proto program změny neuloží:\r\r"
         "\"C:\\Program Files\\Firma\\DB.ini\"\r\"C:\\Program Files\\Firma\\DB.dat\"\r\r"
         "Ke změně souborů ve složce \"C:\\Program Files\\Firma\" jsou potřeba práva "
         "správce.\r\rSpustit program znovu s právy správce?"_cp1250},
    };
    for (const auto& c : cases) {
        const Notices::UnwritableFiles unwritable{c.files, c.offerRestart};
        EXPECT_EQ(c.offerRestart ? Box(FormTexts::RightsOffer(unwritable))
                                 : Told(unwritable, Settings()),
                  c.says)
            << c.name;
    }
}

// Started again for the rights, and the system gave none: the same files, and no question.
TEST(FormTexts, RightsNotGainedNameTheFilesAndAskNoMore)
{
    const WriteAccess programFiles{
        WriteAccess::Answer::Denied, true, "C:\\Program Files\\Firma", {}};
    EXPECT_EQ(Told(
                  Notices::UnwritableFiles{
                      {Unwritable("C:\\Program Files\\Firma\\DB.ini", programFiles)}, false, true},
                  Settings()),
              "Práva správce se nepodařilo získat: program byl spuštěn znovu, ale systém mu je "
              "nepřidělil.\r\rNemáte oprávnění měnit soubor nastavení \"C:\\Program "
              "Files\\Firma\\DB.ini\",\ra proto program změny neuloží.\r\rKe změně souborů ve "
              "složce \"C:\\Program Files\\Firma\" jsou potřeba práva správce."_cp1250);
}

// A refused save says what to do where the user can: the key of the program INI file that names
// the file, the folder to create, the program to close; a path it has named once it names no
// more.
TEST(FormTexts, ARefusedSaveSaysWhereToCorrectIt)
{
    const std::string atAdresa =
        " v klíči \"Adresa\" v souboru \"/opt/dbsetup/dbsetup.ini\"."_cp1250;
    TSaveRefusal notWritable = Unwritable("/opt/dbsetup/DB.ini", kRootsFile);
    TSaveRefusal readOnly = Unwritable("/opt/dbsetup/DB.ini", kReadOnly);
    const struct
    {
        TSaveRefusal refusal;
        std::string says;
    } cases[] = {
        {Refusal(Write::MissingFolder, "sub/DB.ini"),
         "Složka pro soubor \"sub/DB.ini\" neexistuje.\rVytvořte ji, nebo opravte cestu"_cp1250 +
             atAdresa},
        {Refusal(Write::MissingFolder, "/opt/dbsetup/DB.dat"),
         "Složka pro soubor \"/opt/dbsetup/DB.dat\" neexistuje.\rVytvořte ji, nebo opravte cestu "
         "v klíči \"Passw\" v souboru \"/opt/dbsetup/dbsetup.ini\"."_cp1250},
        {Refusal(Write::MissingFolder, "/opt/dbsetup/dbsetup.ini"),
         "Složka pro soubor \"/opt/dbsetup/dbsetup.ini\" neexistuje. Vytvořte ji."_cp1250},
        {Refusal(Write::NotAFile, "sub/DB.ini"),
         "Místo souboru \"sub/DB.ini\" je složka nebo jiný objekt.\rOpravte cestu"_cp1250 +
             atAdresa},
        {Refusal(Write::NameTooLong, "sub/DB.ini"),
         "Cesta k souboru \"sub/DB.ini\" je delší, než systém dovolí.\rZkraťte ji"_cp1250 +
             atAdresa},
        {Refusal(Write::NameTooLong, "/opt/dbsetup/dbsetup.ini"),
         "Cesta k souboru \"/opt/dbsetup/dbsetup.ini\" je delší, než systém dovolí.\rPřesuňte "
         "program do složky s kratší cestou."_cp1250},
        {{Reason::SectionName,
          TNamedFile{TFileRole::DatabaseIni, "sub/DB.ini"},
          {},
          "PC7 - Firma]"},
         "Sekci \"PC7 - Firma]\" nelze zapsat do souboru \"sub/DB.ini\" tak,\raby ji bylo možné "
         "znovu načíst. Opravte klíč \"Sekce\" v souboru \"/opt/dbsetup/dbsetup.ini\"."_cp1250},
        {Refusal(Write::InUse, "sub/DB.ini"),
         "Soubor \"sub/DB.ini\" právě používá jiný program.\rZavřete jej v ostatních programech "
         "a zkuste to prosím znovu."_cp1250},
        {notWritable,
         "Nemáte oprávnění měnit soubor \"/opt/dbsetup/DB.ini\".\rSmí jej měnit: uživatel "
         "\"root\", skupina \"adm\"."_cp1250},
        {readOnly,
         "Soubor \"/opt/dbsetup/DB.ini\" je určen jen pro čtení.\rChcete-li změny uložit, "
         "povolte v jeho vlastnostech zápis."_cp1250},
    };
    TSettings settings = Settings();
    settings.Location.DatabaseIniPath = "sub/DB.ini";
    for (const auto& c : cases)
        EXPECT_EQ(Box(FormTexts::SaveRefused(c.refusal, settings)), kNotSaved + c.says)
            << c.refusal.file->path;
}

// Two names of one file are told by the keys that hold them, the file named once where both
// spell it alike; the start tells each pair once.
TEST(FormTexts, NamesOfOneFileAreToldByTheirKeys)
{
    const TSettings settings = Settings();
    const struct
    {
        TSaveRefusal pair;
        std::string says;
    } cases[] = {
        {Aliased(TFileRole::DatabaseIni, "/opt/dbsetup/DB.ini", TFileRole::PasswordFile,
                 "/opt/dbsetup/DB.ini"),
         "Klíče \"Adresa\" a \"Passw\" v souboru \"/opt/dbsetup/dbsetup.ini\"\rvedou na jeden a "
         "tentýž soubor \"/opt/dbsetup/DB.ini\".\rOpravte jeden z nich."_cp1250},
        {Aliased(TFileRole::DatabaseIni, "/opt/dbsetup/DB.ini", TFileRole::PasswordFile,
                 "/opt/dbsetup/db.ini"),
         "Klíče \"Adresa\" a \"Passw\" v souboru \"/opt/dbsetup/dbsetup.ini\"\rvedou na jeden a "
         "tentýž soubor (\"/opt/dbsetup/DB.ini\" a \"/opt/dbsetup/db.ini\").\rOpravte jeden z "
         "nich."_cp1250},
        {Aliased(TFileRole::ProgramIni, "/opt/dbsetup/dbsetup.ini", TFileRole::PasswordFile,
                 "/opt/dbsetup/DB.dat"),
         "Klíč \"Passw\" v souboru \"/opt/dbsetup/dbsetup.ini\" vede na tento soubor sám "
         "(\"/opt/dbsetup/DB.dat\").\rOpravte tento klíč."_cp1250},
        {Aliased(TFileRole::DatabaseIni, "/opt/dbsetup/DB.ini", TFileRole::Program,
                 "/opt/dbsetup/dbsetup"),
         "Klíč \"Adresa\" v souboru \"/opt/dbsetup/dbsetup.ini\"\rvede na soubor "
         "\"/opt/dbsetup/DB.ini\", což je program \"/opt/dbsetup/dbsetup\".\rOpravte tento "
         "klíč."_cp1250},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Box(FormTexts::SaveRefused(c.pair, settings)), kNotSaved + c.says)
            << c.pair.other->path;
        EXPECT_EQ(Told(Notices::AliasedFiles{{c.pair, c.pair}}, settings),
                  c.says + "\r\rUložení by soubor poškodilo, a proto se do té doby nic "
                           "neuloží."_cp1250)
            << c.pair.other->path;
    }
}

// Files put back after an interrupted save: one file in the singular, and at the start what to
// do next; after a save that went through, nothing more.
TEST(FormTexts, FilesPutBackSayWhatToDoNext)
{
    const std::string interrupted = "Minulé uložení nastavení bylo přerušeno.\r"_cp1250;
    const auto putBack = [](std::vector<std::string> files, bool atStart) {
        return Told(Notices::FilesPutBack{std::move(files), atStart}, Settings(),
                    TNotice::Kind::Warning);
    };
    EXPECT_EQ(putBack({"/opt/dbsetup/DB.ini"}, true),
              interrupted + "Tento soubor byl vrácen do stavu před ním:\r\r"
                            "\"/opt/dbsetup/DB.ini\"\r\rZměny z přerušeného uložení v něm nejsou."
                            "\rZkontrolujte nastavení a uložte je znovu."_cp1250);
    EXPECT_EQ(putBack({"/opt/dbsetup/DB.ini", "/opt/dbsetup/DB.dat"}, true),
              interrupted + "Tyto soubory byly vráceny do stavu před ním:\r\r"
                            "\"/opt/dbsetup/DB.ini\"\r\"/opt/dbsetup/DB.dat\"\r\rZměny "
                            "z přerušeného uložení v nich nejsou.\rZkontrolujte nastavení a "
                            "uložte je znovu."_cp1250);
    EXPECT_EQ(putBack({"/opt/dbsetup/DB.ini"}, false),
              interrupted + "Tento soubor byl vrácen do stavu před ním:\r\r"
                            "\"/opt/dbsetup/DB.ini\""_cp1250);
}

// Who holds the save lock, since when in the Czech way (no leading zeros), and who held one that
// was taken over.
TEST(FormTexts, TheHolderOfTheSaveLockIsNamedWithTheTime)
{
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_isdst = -1;
    const storage::LockHolder jana{"jana", "PC7", static_cast<std::int64_t>(std::mktime(&local))};
    const TSaveRefusal busy{storage::LockRefusal{storage::LockRefusal::Reason::Busy, jana}};
    EXPECT_EQ(Box(FormTexts::SaveRefused(busy, Settings())),
              "Provedené změny se nepodařilo zapsat...\r\rSoubory nastavení právě ukládá "
              "uživatel \"jana\"\rna počítači \"PC7\" (5. 3. 2026 v 9:05).\rPočkejte, až "
              "uložení dokončí, a zkuste to prosím znovu."_cp1250);
    EXPECT_EQ(Told(Notices::LocksTakenOver{{jana}}, Settings(), TNotice::Kind::Warning),
              "Soubory nastavení začal ukládat uživatel \"jana\"\rna počítači \"PC7\" (5. 3. "
              "2026 v 9:05), jeho program však už neběží,\ra toto uložení proto na něj "
              "nečekalo. Jeho změny se nemusely uložit."_cp1250);
}

// Values another program changed are named by the labels the dialog shows; the password is
// never shown.
TEST(FormTexts, ValuesChangedMeanwhileAreNamedByTheirLabels)
{
    EXPECT_EQ(Box(FormTexts::ValuesChangedMeanwhile({{TField::Database, "firma2", "firma"},
                                                     {TField::MinZip, "70000", "65536"},
                                                     {TField::Password, "", ""}})),
              "Od otevření dialogu změnil jiný program tato nastavení:\r\r"
              "\"Name\": nyní \"firma2\", v dialogu \"firma\"\r"
              "\"Min. velikost souboru pro zipování (B)\": nyní \"70000\", v dialogu \"65536\"\r"
              "\"Password\" (heslo se nezobrazuje)\r\r"
              "Ponechat hodnoty jiného programu a uložit jen vaše změny (Ano),\r"
              "nebo vše přepsat hodnotami z dialogu (Ne)? Storno nic neuloží."_cp1250);
}

// A file refused at start is named with why, and where the user can correct its name, the key
// that holds it; a name longer than the system allows is told as such rather than by its bare
// error number.
TEST(FormTexts, AFileRefusedAtStartSaysWhy)
{
    TSettings settings = Settings();
    settings.Location.DatabaseIniPath = "C:\\Firma\\DB.ini";
    const std::string atAdresa =
        " v klíči \"Adresa\" v souboru \"/opt/dbsetup/dbsetup.ini\"."_cp1250;
    const struct
    {
        Failure refusal;
        std::string reason;
    } cases[] = {
        {Failure::WithSystemNumber(Failure::Reason::NotARegularFile, 21),
         "Nejde o obyčejný soubor.\rOpravte cestu"_cp1250 + atAdresa},
        {Failure::WithSystemNumber(Failure::Reason::NameTooLong, 206),
         "Cesta k souboru je delší, než systém dovolí.\rZkraťte ji"_cp1250 + atAdresa},
        {Failure::WithSystemNumber(Failure::Reason::System, 5),
         "Systém jej nedovolí přečíst (chyba 5)."_cp1250},
        {Failure::WithSystemNumber(Failure::Reason::TooLarge, 0),
         "Soubor je větší než 64 MB."_cp1250},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            Told(Notices::FileNotRead{{TFileRole::DatabaseIni, "C:\\Firma\\DB.ini", c.refusal}},
                 settings),
            "Soubor \"C:\\Firma\\DB.ini\" nelze načíst...\r\r"_cp1250 + c.reason +
                "\r\rMísto jeho obsahu se použijí výchozí hodnoty\ra při uložení se do "
                "něj nic nezapíše."_cp1250);
    EXPECT_EQ(
        Told(Notices::FileNotRead{{TFileRole::ProgramIni, "/opt/dbsetup/dbsetup.ini",
                                   Failure::WithSystemNumber(Failure::Reason::NameTooLong, 36)}},
             settings),
        "Soubor \"/opt/dbsetup/dbsetup.ini\" nelze načíst...\r\rCesta k souboru je delší, "
        "než systém dovolí.\rPřesuňte program do složky s kratší cestou.\r\rMísto jeho "
        "obsahu se použijí výchozí hodnoty\ra při uložení se do něj nic nezapíše."_cp1250);
}

// dbsetup-cli prints each message on one line, in the box's words: the box's line ends are
// blanks, and a list runs on with commas to the period of its sentence. Its kind, and a code that
// scripts can rely on, go with it.
TEST(FormTexts, OnOneLineWithItsKindAndCode)
{
    const TSettings settings = Settings();
    const struct
    {
        TMessage message;
        MessageKind kind;
        std::string_view code;
        std::string line;
    } rows[] = {
        {FormTexts::SaveRefused(Refusal(Write::MissingFolder, "/opt/dbsetup/DB.ini"), settings),
         MessageKind::Error, "file-missing-folder",
         "Provedené změny nelze uložit, nic nebylo zapsáno. Složka pro soubor "
         "\"/opt/dbsetup/DB.ini\" neexistuje. Vytvořte ji, nebo opravte cestu v klíči \"Adresa\" "
         "v souboru \"/opt/dbsetup/dbsetup.ini\"."_cp1250},
        {FormTexts::SaveRefused(Unwritable("/opt/dbsetup/DB.dat", kReadOnly), settings),
         MessageKind::Error, "file-read-only",
         "Provedené změny nelze uložit, nic nebylo zapsáno. Soubor \"/opt/dbsetup/DB.dat\" je "
         "určen jen pro čtení. Chcete-li změny uložit, povolte v jeho vlastnostech zápis."_cp1250},
        {FormTexts::SaveRefused(
             {storage::LockRefusal{storage::LockRefusal::Reason::Busy, std::nullopt}}, settings),
         MessageKind::Error, "lock-held",
         "Provedené změny se nepodařilo zapsat... Soubory nastavení právě zapisuje jiný program. "
         "Zkuste to prosím znovu."_cp1250},
        {FormTexts::Told(
             {TNotice::Kind::Warning,
              Notices::FilesPutBack{{"/opt/dbsetup/DB.ini", "/opt/dbsetup/DB.dat"}, true}},
             settings),
         MessageKind::Warning, "files-put-back",
         "Minulé uložení nastavení bylo přerušeno. Tyto soubory byly vráceny do stavu před ním: "
         "\"/opt/dbsetup/DB.ini\", \"/opt/dbsetup/DB.dat\". Změny z přerušeného uložení v nich "
         "nejsou. Zkontrolujte nastavení a uložte je znovu."_cp1250},
        {FormTexts::Told(
             {TNotice::Kind::Error,
              Notices::FilesUnsettled{{{"/opt/dbsetup/DB.ini",
                                        Failure::WithSystemNumber(Failure::Reason::System, 107)}}}},
             settings),
         MessageKind::Error, "files-unsettled",
         "Minulé uložení nastavení bylo přerušeno a tento soubor se teď nepodařilo zkontrolovat: "
         "\"/opt/dbsetup/DB.ini\" (chyba 107). Program jej nenačte ani do něj nic nezapíše. "
         "Zajistěte, aby byl soubor dostupný, a spusťte program znovu; při spuštění jej "
         "zkontroluje."_cp1250},
        {FormTexts::WriteFailed({"/opt/dbsetup/DB.dat",
                                 Failure::WithSystemNumber(Failure::Reason::System, 28),
                                 true,
                                 {},
                                 true}),
         MessageKind::Error, "write-failed",
         "Provedené změny se nepodařilo zapsat... Chyba při zápisu do souboru "
         "\"/opt/dbsetup/DB.dat\"... (chyba 28) Soubory zapsané před chybou se teď nepodařilo "
         "vrátit; do stavu před uložením se vrátí při příštím spuštění programu dbsetup nebo "
         "dbsetup-cli."_cp1250},
        {FormTexts::FieldRefused({TFieldRefusal::Reason::LimitsOff, TField::MinZip}, settings),
         MessageKind::Error, "limits-off",
         "Klíč \"MinZip\" nelze nastavit: velikosti jsou v souboru \"/opt/dbsetup/dbsetup.ini\" "
         "vypnuté (klíč \"Bin\"), a hodnota by se tedy nikam nezapsala. Zapněte je řádkem "
         "\"Bin=1\" v sekci \"Ini\" tohoto souboru."_cp1250},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(row.message.kind, row.kind);
        EXPECT_EQ(row.message.code, row.code);
        EXPECT_EQ(row.message.text.Line(), row.line);
    }
}

} // namespace
