#include "FormTexts.h"

#include "Cp1250.h"

#include <gtest/gtest.h>

namespace {

using platform::WriteAccess;
using platform::Writer;

TSaveRefusal Unwritable(std::string path, WriteAccess access)
{
    return {TSaveRefusal::Reason::NotWritable, std::move(path), {}, std::nullopt, access};
}

// The start tells which files the user may not change, and whom to ask: the users and groups
// the system names where it can (POSIX), else an administrator (Windows); each only once.
TEST(FormTexts, FilesTheUserMayNotChangeNameWhoMay)
{
    const WriteAccess rootsFile{WriteAccess::Answer::Denied,
                                true,
                                "/opt/dbsetup",
                                {{Writer::Kind::User, "root"}, {Writer::Kind::Group, "adm"}}};
    const WriteAccess rootsFolder{
        WriteAccess::Answer::Denied, false, "/opt/dbsetup", {{Writer::Kind::User, "root"}}};
    const WriteAccess readOnly{WriteAccess::Answer::ReadOnly, true, "/opt/dbsetup", {}};
    EXPECT_EQ(
        SettingsForm::FormTexts::UnwritableFiles({Unwritable("/opt/dbsetup/DB.ini", rootsFile),
                                                  Unwritable("/opt/dbsetup/DB.dat", rootsFolder),
                                                  Unwritable("/opt/dbsetup/dbsetup.ini", readOnly)},
                                                 false),
        "Tento uživatel nemůže změnit tyto soubory nastavení, a proto program změny "
        "neuloží:\r\r\"/opt/dbsetup/DB.ini\"\r\"/opt/dbsetup/DB.dat\"\r"
        "\"/opt/dbsetup/dbsetup.ini\" (jen pro čtení)\r\r"
        "Soubor \"/opt/dbsetup/DB.ini\" smí měnit: uživatel root, skupina adm.\r\r"
        "Soubory ve složce \"/opt/dbsetup\" smí vytvářet: uživatel root."_cp1250);

    const WriteAccess programFiles{
        WriteAccess::Answer::Denied, true, "C:\\Program Files\\Firma", {}};
    EXPECT_EQ(SettingsForm::FormTexts::UnwritableFiles(
                  {Unwritable("C:\\Program Files\\Firma\\DB.ini", programFiles),
                   Unwritable("C:\\Program Files\\Firma\\DB.dat", programFiles)},
                  true),
              "Tento uživatel nemůže změnit tyto soubory nastavení, a proto program změny "
              "neuloží:\r\r\"C:\\Program Files\\Firma\\DB.ini\"\r"
              "\"C:\\Program Files\\Firma\\DB.dat\"\r\r"
              "Ke změně souborů ve složce \"C:\\Program Files\\Firma\" jsou potřeba práva "
              "správce.\r\rSpustit program znovu s právy správce?"_cp1250);

    // Started again for the rights, and the system gave none: the same files, and no question.
    EXPECT_EQ(SettingsForm::FormTexts::AdministratorRightsNotGained(
                  {Unwritable("C:\\Program Files\\Firma\\DB.ini", programFiles)}),
              "Práva správce se nepodařilo získat: program byl spuštěn znovu, ale systém mu je "
              "nepřidělil.\r\rTento uživatel nemůže změnit tyto soubory nastavení, a proto "
              "program změny neuloží:\r\r\"C:\\Program Files\\Firma\\DB.ini\"\r\r"
              "Ke změně souborů ve složce \"C:\\Program Files\\Firma\" jsou potřeba práva "
              "správce."_cp1250);
}

// A file refused at start is named with why; a name longer than the system allows is told as
// such rather than by its bare error number.
TEST(FormTexts, AFileRefusedAtStartSaysWhy)
{
    using platform::Failure;
    const struct
    {
        Failure refusal;
        std::string reason;
    } cases[] = {
        {Failure::WithSystemNumber(Failure::Reason::NotARegularFile, 21),
         "Nejde o obyčejný soubor."_cp1250},
        {Failure::WithSystemNumber(Failure::Reason::NameTooLong, 206),
         "Cesta k souboru je delší, než systém dovolí."_cp1250},
        {Failure::WithSystemNumber(Failure::Reason::System, 5),
         "Systém jej nedovolí přečíst (chyba 5)."_cp1250},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsForm::FormTexts::RefusedFile({"C:\\Firma\\DB.ini", c.refusal}),
                  "Soubor \"C:\\Firma\\DB.ini\" nelze načíst...\r\r"_cp1250 + c.reason +
                      "\r\rMísto jeho obsahu se použijí výchozí hodnoty a při uložení se do něj "
                      "nic nezapíše."_cp1250);
}

} // namespace
