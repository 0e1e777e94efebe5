// A save never puts back values that another program changed after the settings were read, unless
// the user says so; and it never writes a key of the program INI file that was read cut short, nor
// a file such a key names.

#include "Cp1250.h"
#include "FileTestSupport.h"
#include "PasswordFileFormat.h"
#include "ProgramFolder.h"
#include "SettingsFiles.h"
#include "SettingsSave.h"
#include "SettingsStart.h"
#include "TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace Settings;

const std::string kDatabaseIni =
    "[Databáze]\r\nHost=old-host\r\nUser=old-user\r\nDatabase=firma\r\n"
    "MaxSegmentSQL=70000\r\nMinZip=80000\r\n"_cp1250;

class SaveConflictsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.Write("dbsetup.ini", "[Ini]\r\nAdresa=\r\nPassw=\r\nSekce=Databáze\r\nBin=1\r\n"
                                    "Jméno počítače v hlavičce=0\r\n"_cp1250);
        folder.Write("DB.ini", kDatabaseIni);
        folder.Write("DB.dat", PasswordFileFormat::Encode(5, "old-secret"));
    }

    TSettings Read() const { return ReadSettings(ProgramIn(folder)); }

    // What the files hold now, as a start reads them.
    TFieldTexts Values() const { return Read().Values; }

    // Another program changes User in DB.ini and the password after the dialog read them.
    void ChangeMeanwhile() const
    {
        folder.Write("DB.ini", "[Databáze]\r\nHost=old-host\r\nUser=novak\r\nDatabase=firma\r\n"
                               "MaxSegmentSQL=70000\r\nMinZip=80000\r\n"_cp1250);
        folder.Write("DB.dat", PasswordFileFormat::Encode(5, "new-secret"));
    }

    TempFolder folder;
    TempFolder state;
};

TEST_F(SaveConflictsTest, ValuesOthersChangedAreAskedAboutAndKeptOrOverwrittenAsAnswered)
{
    const struct
    {
        const char* name;
        TConflictAnswer answer;
        const char* user;
        const char* password;
    } rows[] = {
        {"kept", TConflictAnswer::KeepTheirs, "novak", "new-secret"},
        {"overwritten", TConflictAnswer::Overwrite, "old-user", "old-secret"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        const TSettings settings = Read();
        TFieldTexts fields = settings.Values;
        fields.host = "new-host"; // the one value the user changed
        ChangeMeanwhile();

        std::vector<TConflict> asked;
        const auto saved = SaveSettings(settings, fields, [&](const std::vector<TConflict>& c) {
            asked = c;
            return row.answer;
        });
        ASSERT_TRUE(saved);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].field, TField::User);
        EXPECT_EQ(asked[0].theirs, "novak");
        EXPECT_EQ(asked[0].shown, "old-user");
        // The password is named, never shown.
        EXPECT_EQ(asked[1].field, TField::Password);
        EXPECT_EQ(asked[1].theirs, "");
        const TFieldTexts now = Values();
        EXPECT_EQ(now.host, "new-host");
        EXPECT_EQ(now.user, row.user);
        EXPECT_EQ(now.password, row.password);
    }
}

// Without a question to ask (dbsetup-cli), the other program's values stay; a cancelled question
// writes nothing; and values nobody else changed are no question.
TEST_F(SaveConflictsTest, WithoutAnAnswerTheirValuesStayAndACancelWritesNothing)
{
    TSettings settings = Read();
    TFieldTexts fields = settings.Values;
    fields.host = "new-host";
    ChangeMeanwhile();
    ASSERT_TRUE(SaveSettings(settings, fields));
    EXPECT_EQ(Values().user, "novak");
    EXPECT_EQ(Values().host, "new-host");

    SetUp();
    settings = Read();
    ChangeMeanwhile();
    const std::string before = folder.Read("DB.ini");
    const auto cancelled = SaveSettings(
        settings, fields, [](const std::vector<TConflict>&) { return TConflictAnswer::Cancel; });
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(std::get<TSaveRefusal>(cancelled.error()).Is(TSaveRefusal::Reason::Cancelled));
    EXPECT_EQ(folder.Read("DB.ini"), before);

    SetUp();
    settings = Read();
    bool asked = false;
    ASSERT_TRUE(SaveSettings(settings, fields, [&](const std::vector<TConflict>&) {
        asked = true;
        return TConflictAnswer::Cancel;
    }));
    EXPECT_FALSE(asked);
}

// A key of the program INI file read at the length a read gives at most may be cut short: the
// file or section it names is not the one meant. Told at start, and every save is refused before
// any write; a file at the cut name is never created.
TEST_F(SaveConflictsTest, KeysReadCutShortRefuseEverySave)
{
    for (const char* key : {"Adresa", "Passw", "Sekce"}) {
        SCOPED_TRACE(key);
        SetUp();
        const std::string longValue = "x" + std::string(3000, 'y') + ".ini";
        folder.Write("dbsetup.ini", "[Ini]\r\n" + std::string(key) + "=" + longValue + "\r\n");
        const TStartup startup = StartSettings(ProgramIn(folder));
        EXPECT_EQ(startup.Settings.UntrustedKeys, std::vector<std::string>{key});
        // Told at start (a name cut short may be too long to read as well).
        const auto told =
            std::find_if(startup.Notices.begin(), startup.Notices.end(), [](const TNotice& notice) {
                return std::holds_alternative<Notices::ValuesCutShort>(notice.what);
            });
        ASSERT_NE(told, startup.Notices.end());
        EXPECT_EQ(std::get<Notices::ValuesCutShort>(told->what).keys,
                  std::vector<std::string>{key});
        EXPECT_EQ(told->kind, TNotice::Kind::Error);
        EXPECT_TRUE(told->refusesSave);
        const std::vector<std::string> before = FolderEntries(folder);
        const std::string programIni = folder.Read("dbsetup.ini");

        const auto checked = CheckSave(startup.Settings, startup.Settings.Values);
        ASSERT_FALSE(checked);
        EXPECT_TRUE(checked.error().Is(TSaveRefusal::Reason::UntrustedValue));
        EXPECT_EQ(checked.error().name, key);
        EXPECT_EQ(checked.error().file->role, TFileRole::ProgramIni);
        const auto saved = SaveSettings(startup.Settings, startup.Settings.Values);
        ASSERT_FALSE(saved);
        EXPECT_TRUE(std::get<TSaveRefusal>(saved.error()).Is(TSaveRefusal::Reason::UntrustedValue));
        EXPECT_EQ(FolderEntries(folder), before);
        EXPECT_EQ(folder.Read("dbsetup.ini"), programIni);
    }
}

} // namespace

namespace {

// The program's own INI file may hold the database section too (Adresa naming it): INI writes go
// key by key, so one file takes both sections, and a save writes it once.
TEST(OneIniFile, HoldsBothSectionsAndIsSavedOnce)
{
    TempFolder folder;
    TempFolder state;
    folder.Write("dbsetup.ini", "[Ini]\r\nAdresa=dbsetup.ini\r\nBin=0\r\n\r\n[Databáze]\r\n"
                                "Host=old-host\r\nUser=u\r\nDatabase=d\r\n"_cp1250);
    const TStartup startup = StartSettings(ProgramIn(folder));
    // Adresa naming the program INI file names no file twice: nothing to tell.
    EXPECT_TRUE(startup.Notices.empty());
    EXPECT_EQ(startup.Settings.Values.host, "old-host");
    TFieldTexts fields = startup.Settings.Values;
    fields.host = "new-host";
    const auto saved = SaveSettings(startup.Settings, fields);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->writtenFiles,
              (std::vector<std::string>{folder.File("dbsetup.ini"), folder.File("DB.dat")}));
    EXPECT_EQ(folder.Read("dbsetup.ini"),
              "[Ini]\r\nAdresa=dbsetup.ini\r\nBin=0\r\nPassw=\r\nSekce=Databáze\r\n"
              "Jméno počítače v hlavičce=0\r\n\r\n[Databáze]\r\nHost=new-host\r\nUser=u\r\n"
              "Database=d\r\n"_cp1250);
}

} // namespace
