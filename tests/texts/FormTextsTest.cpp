#include "FormTexts.h"

#include "Cp1250.h"

#include <ctime>
#include <gtest/gtest.h>

namespace {

using base::Failure;
using platform::WriteAccess;
using platform::Writer;
using Reason = TSaveRefusal::Reason;

TSaveRefusal Refusal(Reason reason, std::string path, std::string other = {})
{
    return {reason, std::move(path), std::move(other), std::nullopt, std::nullopt};
}

TSaveRefusal Unwritable(std::string path, WriteAccess access)
{
    return {Reason::NotWritable, std::move(path), {}, std::nullopt, access};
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
    for (const auto& c : cases)
        EXPECT_EQ(FormTexts::UnwritableFiles(c.files, c.offerRestart), c.says) << c.name;
}

// Started again for the rights, and the system gave none: the same files, and no question.
TEST(FormTexts, RightsNotGainedNameTheFilesAndAskNoMore)
{
    const WriteAccess programFiles{
        WriteAccess::Answer::Denied, true, "C:\\Program Files\\Firma", {}};
    EXPECT_EQ(FormTexts::AdministratorRightsNotGained(
                  {Unwritable("C:\\Program Files\\Firma\\DB.ini", programFiles)}),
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
        {Refusal(Reason::MissingFolder, "sub/DB.ini"),
         "Složka pro soubor \"sub/DB.ini\" neexistuje.\rVytvořte ji, nebo opravte cestu"_cp1250 +
             atAdresa},
        {Refusal(Reason::MissingFolder, "/opt/dbsetup/DB.dat"),
         "Složka pro soubor \"/opt/dbsetup/DB.dat\" neexistuje.\rVytvořte ji, nebo opravte cestu "
         "v klíči \"Passw\" v souboru \"/opt/dbsetup/dbsetup.ini\"."_cp1250},
        {Refusal(Reason::MissingFolder, "/opt/dbsetup/dbsetup.ini"),
         "Složka pro soubor \"/opt/dbsetup/dbsetup.ini\" neexistuje. Vytvořte ji."_cp1250},
        {Refusal(Reason::NotAFile, "sub/DB.ini"),
         "Místo souboru \"sub/DB.ini\" je složka nebo jiný objekt.\rOpravte cestu"_cp1250 +
             atAdresa},
        {Refusal(Reason::NameTooLong, "sub/DB.ini"),
         "Cesta k souboru \"sub/DB.ini\" je delší, než systém dovolí.\rZkraťte ji"_cp1250 +
             atAdresa},
        {Refusal(Reason::NameTooLong, "/opt/dbsetup/dbsetup.ini"),
         "Cesta k souboru \"/opt/dbsetup/dbsetup.ini\" je delší, než systém dovolí.\rPřesuňte "
         "program do složky s kratší cestou."_cp1250},
        {Refusal(Reason::SectionName, "sub/DB.ini", "PC7 - Firma]"),
         "Sekci \"PC7 - Firma]\" nelze zapsat do souboru \"sub/DB.ini\" tak,\raby ji bylo možné "
         "znovu načíst. Opravte klíč \"Sekce\" v souboru \"/opt/dbsetup/dbsetup.ini\"."_cp1250},
        {Refusal(Reason::InUse, "sub/DB.ini"),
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
        EXPECT_EQ(FormTexts::SaveRefused(c.refusal, settings), kNotSaved + c.says)
            << c.refusal.path;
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
        {Refusal(Reason::Aliased, "/opt/dbsetup/DB.ini", "/opt/dbsetup/DB.ini"),
         "Klíče \"Adresa\" a \"Passw\" v souboru \"/opt/dbsetup/dbsetup.ini\"\rvedou na jeden a "
         "tentýž soubor \"/opt/dbsetup/DB.ini\".\rOpravte jeden z nich."_cp1250},
        {Refusal(Reason::Aliased, "/opt/dbsetup/DB.ini", "/opt/dbsetup/db.ini"),
         "Klíče \"Adresa\" a \"Passw\" v souboru \"/opt/dbsetup/dbsetup.ini\"\rvedou na jeden a "
         "tentýž soubor (\"/opt/dbsetup/DB.ini\" a \"/opt/dbsetup/db.ini\").\rOpravte jeden z "
         "nich."_cp1250},
        {Refusal(Reason::Aliased, "/opt/dbsetup/dbsetup.ini", "/opt/dbsetup/DB.dat"),
         "Klíč \"Passw\" v souboru \"/opt/dbsetup/dbsetup.ini\" vede na tento soubor sám "
         "(\"/opt/dbsetup/DB.dat\").\rOpravte tento klíč."_cp1250},
        {Refusal(Reason::Aliased, "/opt/dbsetup/DB.ini", "/opt/dbsetup/dbsetup"),
         "Klíč \"Adresa\" v souboru \"/opt/dbsetup/dbsetup.ini\"\rvede na soubor "
         "\"/opt/dbsetup/DB.ini\", což je program \"/opt/dbsetup/dbsetup\".\rOpravte tento "
         "klíč."_cp1250},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormTexts::SaveRefused(c.pair, settings), kNotSaved + c.says) << c.pair.other;
        EXPECT_EQ(FormTexts::AliasedFiles({c.pair, c.pair}, settings),
                  c.says + "\r\rUložení by soubor poškodilo, a proto se do té doby nic "
                           "neuloží."_cp1250)
            << c.pair.other;
    }
    EXPECT_EQ(FormTexts::AliasedFiles({}, settings), "");
}

// Files put back after an interrupted save: one file in the singular, and at the start what to
// do next; after a save that went through, nothing more.
TEST(FormTexts, FilesPutBackSayWhatToDoNext)
{
    const std::string interrupted = "Minulé uložení nastavení bylo přerušeno.\r"_cp1250;
    EXPECT_EQ(FormTexts::FilesPutBack({"/opt/dbsetup/DB.ini"}, true),
              interrupted + "Tento soubor byl vrácen do stavu před ním:\r\r"
                            "\"/opt/dbsetup/DB.ini\"\r\rZměny z přerušeného uložení v něm nejsou."
                            "\rZkontrolujte nastavení a uložte je znovu."_cp1250);
    EXPECT_EQ(FormTexts::FilesPutBack({"/opt/dbsetup/DB.ini", "/opt/dbsetup/DB.dat"}, true),
              interrupted + "Tyto soubory byly vráceny do stavu před ním:\r\r"
                            "\"/opt/dbsetup/DB.ini\"\r\"/opt/dbsetup/DB.dat\"\r\rZměny "
                            "z přerušeného uložení v nich nejsou.\rZkontrolujte nastavení a "
                            "uložte je znovu."_cp1250);
    EXPECT_EQ(FormTexts::FilesPutBack({"/opt/dbsetup/DB.ini"}, false),
              interrupted + "Tento soubor byl vrácen do stavu před ním:\r\r"
                            "\"/opt/dbsetup/DB.ini\""_cp1250);
    EXPECT_EQ(FormTexts::FilesPutBack({}, true), "");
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
    TSaveRefusal busy = Refusal(Reason::Busy, {});
    busy.holder = jana;
    EXPECT_EQ(FormTexts::SaveRefused(busy, Settings()),
              "Provedené změny se nepodařilo zapsat...\r\rSoubory nastavení právě ukládá "
              "uživatel \"jana\"\rna počítači \"PC7\" (5. 3. 2026 v 9:05).\rPočkejte, až "
              "uložení dokončí, a zkuste to prosím znovu."_cp1250);
    EXPECT_EQ(FormTexts::LocksTakenOver({jana}),
              "Soubory nastavení začal ukládat uživatel \"jana\"\rna počítači \"PC7\" (5. 3. "
              "2026 v 9:05), jeho program však už neběží,\ra toto uložení proto na něj "
              "nečekalo. Jeho změny se nemusely uložit."_cp1250);
}

// Values another program changed are named by the labels the dialog shows; the password is
// never shown.
TEST(FormTexts, ValuesChangedMeanwhileAreNamedByTheirLabels)
{
    EXPECT_EQ(
        FormTexts::ValuesChangedMeanwhile(
            {{"Database", "firma2", "firma"}, {"MinZip", "70000", "65536"}, {"Password", "", ""}}),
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
        EXPECT_EQ(FormTexts::RefusedFile({"C:\\Firma\\DB.ini", c.refusal}, settings),
                  "Soubor \"C:\\Firma\\DB.ini\" nelze načíst...\r\r"_cp1250 + c.reason +
                      "\r\rMísto jeho obsahu se použijí výchozí hodnoty\ra při uložení se do "
                      "něj nic nezapíše."_cp1250);
    EXPECT_EQ(FormTexts::RefusedFile({"/opt/dbsetup/dbsetup.ini",
                                      Failure::WithSystemNumber(Failure::Reason::NameTooLong, 36)},
                                     settings),
              "Soubor \"/opt/dbsetup/dbsetup.ini\" nelze načíst...\r\rCesta k souboru je delší, "
              "než systém dovolí.\rPřesuňte program do složky s kratší cestou.\r\rMísto jeho "
              "obsahu se použijí výchozí hodnoty\ra při uložení se do něj nic nezapíše."_cp1250);
}

} // namespace
