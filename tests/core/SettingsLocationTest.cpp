#include "SettingsLocation.h"

#include "CommonUtils.h"
#include "Cp1250.h"
#include "FaultyFileSystem.h"
#include "FileLimits.h"
#include "FileReading.h"
#include "FileTestSupport.h"
#include "FileTransaction.h"
#include "IniFile.h"
#include "PasswordFileFormat.h"
#include "Platform.h"
#include "ProgramFolder.h"
#include "SettingsFiles.h"
#include "SettingsSave.h"
#include "SettingsStart.h"
#include "TempFolder.h"
#include "Utf16File.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace Settings;
using base::Failure;

// "Databáze" and "Jméno počítače v hlavičce" as the files hold them.
const std::string kDatabaze = "Databáze"_cp1250;
const std::string kComputerKey = "Jméno počítače v hlavičce"_cp1250;

class SettingsLocationTest : public ::testing::Test
{
protected:
    TProgram Program() const { return ProgramIn(folder); }
    TSettings ReadAll() const { return ReadSettings(Program()); }
    TSettingsLocation Read() const { return ReadAll().Location; }

    // A file that starts with content and is one byte larger than any settings file may be.
    void WriteTooLarge(std::string_view name, std::string_view content) const
    {
        folder.Write(name, content);
        std::filesystem::resize_file(folder.Path() / name, storage::kMaxSettingsFileSize + 1);
    }

    TempFolder folder;
};

TEST_F(SettingsLocationTest, WithoutProgramIniEverythingTakesItsDefault)
{
    const TSettingsLocation location = Read();
    EXPECT_EQ(location.DatabaseIniName, "");
    EXPECT_EQ(location.PasswordFileName, "");
    EXPECT_EQ(location.DatabaseIniPath, folder.File("DB.ini"));
    EXPECT_EQ(location.PasswordFilePath, folder.File("DB.dat"));
    EXPECT_EQ(location.SectionName, kDatabaze);
    EXPECT_FALSE(location.LimitsEnabled);
    EXPECT_FALSE(location.ComputerNameInSection);
    EXPECT_EQ(location.ProgramIniPath, folder.File("dbsetup.ini"));
}

TEST_F(SettingsLocationTest, BareNamesLieNextToTheProgramAndPathsAreTakenAsTheyAre)
{
    struct Case
    {
        std::string value;
        std::string expectedPath;
    };
    const std::string relative = std::string("data") + platform::DirectorySeparator() + "DB.ini";
    const std::string absolute = folder.File("elsewhere/DB.ini");
    const Case cases[] = {
        {"DB2.ini", folder.File("DB2.ini")},
        // A drive's colon gives no folder part: on Windows too the name lies beside the program.
        {"C:DB2.ini", folder.Text() + platform::DirectorySeparator() + "C:DB2.ini"},
        {relative, relative},
        {absolute, absolute},
        {"", folder.File("DB.ini")},
    };
    for (const Case& c : cases) {
        folder.Write("dbsetup.ini", "[Ini]\r\nAdresa=" + c.value + "\r\nPassw=" + c.value + "\r\n");
        const TSettingsLocation location = Read();
        EXPECT_EQ(location.DatabaseIniName, c.value);
        EXPECT_EQ(location.DatabaseIniPath, c.expectedPath) << c.value;
        EXPECT_EQ(location.PasswordFileName, c.value);
        if (!c.value.empty()) {
            EXPECT_EQ(location.PasswordFilePath, c.expectedPath) << c.value;
        }
    }
}

TEST_F(SettingsLocationTest, FilesRefusedForReadingAreNotedInOrderAndReadAsDefaults)
{
    WriteTooLarge("dbsetup.ini", "[Ini]\r\nBin=1\r\nSekce=Jiná\r\n"_cp1250);
    TSettings settings = ReadAll();
    EXPECT_FALSE(settings.Location.LimitsEnabled);
    EXPECT_EQ(settings.Location.SectionName, kDatabaze);
    std::vector<TRefusedFile> refused = RefusedFiles(settings);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Path, folder.File("dbsetup.ini"));
    EXPECT_EQ(refused[0].Refusal.Why(), base::Failure::Reason::TooLarge);

    folder.Write("dbsetup.ini", "[Ini]\r\nBin=1\r\nAdresa=Big.ini\r\nPassw=Big.dat\r\n");
    WriteTooLarge("Big.dat", "");
    WriteTooLarge("Big.ini", "");
    settings = ReadAll();
    EXPECT_TRUE(settings.Location.LimitsEnabled);
    refused = RefusedFiles(settings);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].Path, folder.File("Big.ini"));
    EXPECT_EQ(refused[1].Path, folder.File("Big.dat"));

    // Each file is noted once, whatever names it.
    folder.Write("dbsetup.ini", "[Ini]\r\nAdresa=Big.ini\r\nPassw=Big.ini\r\n");
    EXPECT_EQ(RefusedFiles(ReadAll()).size(), 1u);
}

// Each settings file is read once at start, however many keys are read from it and whatever
// names it.
TEST_F(SettingsLocationTest, EachFileIsReadOnce)
{
    folder.Write("dbsetup.ini", "[Ini]\r\nBin=1\r\n");
    folder.Write("DB.ini",
                 "[Databáze]\r\nHost=h\r\nUser=u\r\nDatabase=d\r\nMinZip=70000\r\n"_cp1250);
    folder.Write("DB.dat", PasswordFileFormat::Encode(3, "heslo"));
    FaultyFileSystem counting(0, 0, FaultyFileSystem::Operation::Read);
    const platform::ScopedFileSystem scope(counting);
    const TSettings settings = ReadAll();
    EXPECT_EQ(counting.Counted(), 3);
    EXPECT_EQ(settings.Values.host, "h");
    EXPECT_EQ(settings.Values.minZip, 70000);
    EXPECT_EQ(settings.Values.password, "heslo");
    EXPECT_EQ(settings.PasswordKey, 3);
}

// A file that is there but is not read is refused, whatever keeps it from being read; INI files in
// UTF-16 are read, as the profile functions read them.
TEST_F(SettingsLocationTest, FilesThatCannotBeReadAreRefused)
{
    const std::string utf16("\xFF\xFE[\0I\0n\0i\0]\0", 12);
    struct Row
    {
        const char* name;
        std::function<void()> prepare;
        int failingRead; // the read that fails with EIO, counted over the whole loading; 0: none
        std::vector<std::pair<std::string, Failure::Reason>> refused;
    };
    const Row rows[] = {
        {"a folder where the database INI file should be",
         [&] { std::filesystem::create_directory(folder.Path() / "DB.ini"); },
         0,
         {{"DB.ini", Failure::Reason::NotARegularFile}}},
        {"UTF-16 INI files",
         [&] {
             folder.Write("dbsetup.ini", utf16);
             folder.Write("DB.ini", utf16);
             folder.Write("DB.dat", utf16);
         },
         0,
         {}},
        {"an I/O error reading the program INI file",
         [&] { folder.Write("dbsetup.ini", "[Ini]\r\nBin=1\r\n"); },
         1,
         {{"dbsetup.ini", Failure::Reason::System}}},
        {"an I/O error reading the password file",
         [&] {
             folder.Write("DB.ini", "[Databáze]\r\n"_cp1250);
             folder.Write("DB.dat", "");
         },
         2,
         {{"DB.dat", Failure::Reason::System}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* name : {"dbsetup.ini", "DB.ini", "DB.dat"})
            std::filesystem::remove_all(folder.Path() / name);
        row.prepare();
        FaultyFileSystem files(row.failingRead, EIO, FaultyFileSystem::Operation::Read);
        const platform::ScopedFileSystem scope(files);
        const TSettings settings = ReadAll();
        std::vector<std::pair<std::string, Failure::Reason>> refused;
        for (const TRefusedFile& file : RefusedFiles(settings))
            refused.emplace_back(std::filesystem::path(file.Path).filename().string(),
                                 file.Refusal.Why());
        EXPECT_EQ(refused, row.refused);
        EXPECT_FALSE(settings.Location.LimitsEnabled);
    }
}

TEST_F(SettingsLocationTest, SwitchesAreOnForAnyNonZeroInteger)
{
    struct Case
    {
        const char* value; // nullptr: key missing
        bool on;
    };
    const Case cases[] = {{"1", true},     {"2", true},   {"0x1", true},   {"$10", true},
                          {"-1", true},    {"0", false},  {"", false},     {"   ", false},
                          {"True", false}, {"1x", false}, {nullptr, false}};
    for (const Case& c : cases) {
        std::string ini = "[Ini]\r\n";
        if (c.value)
            ini += "Bin=" + std::string(c.value) + "\r\n" + kComputerKey + "=" + c.value + "\r\n";
        folder.Write("dbsetup.ini", ini);
        const TSettingsLocation location = Read();
        EXPECT_EQ(location.LimitsEnabled, c.on) << (c.value ? c.value : "(missing)");
        EXPECT_EQ(location.ComputerNameInSection, c.on) << (c.value ? c.value : "(missing)");
    }
}

TEST_F(SettingsLocationTest, SectionNameIsReadWithoutItsDefaultWhenGiven)
{
    folder.Write("dbsetup.ini", "[ini]\r\nSEKCE=Jiná databáze\r\n"_cp1250);
    EXPECT_EQ(Read().SectionName, "Jiná databáze"_cp1250);
}

TEST_F(SettingsLocationTest, SectionPrefixCarriesTheComputerNameOnlyWhenSwitchedOn)
{
    TSettingsLocation location;
    EXPECT_EQ(SectionPrefix(location), "");
    location.ComputerNameInSection = true;
    EXPECT_EQ(SectionPrefix(location), CommonUtils::ComputerName() + " - ");
}

// The program INI file's own keys go back as they were read: a missing Adresa or Passw stays
// empty, a missing Sekce becomes its default, a switch 1 or 0.
TEST_F(SettingsLocationTest, SavedKeysAreTheReadValues)
{
    IniFile created;
    created.WriteTexts(SettingsKeys::kIniSection, SaveSettingsLocation(Read()));
    EXPECT_EQ(created.Content(), "[Ini]\r\nAdresa=\r\nPassw=\r\nSekce=" + kDatabaze +
                                     "\r\nBin=0\r\n" + kComputerKey + "=0\r\n");

    const std::string before = "; program settings\r\n"
                               "[Other]\r\nAdresa=elsewhere.ini\r\n\r\n"
                               "[Ini]\r\nAdresa = data/DB.ini\r\nSekce=\r\nBin=0x1\r\n" +
                               kComputerKey + "=True\r\nExtra=kept\r\n";
    folder.Write("dbsetup.ini", before);
    IniFile existing(before);
    existing.WriteTexts(SettingsKeys::kIniSection, SaveSettingsLocation(Read()));
    EXPECT_EQ(existing.Content(), "; program settings\r\n"
                                  "[Other]\r\nAdresa=elsewhere.ini\r\n\r\n"
                                  "[Ini]\r\nAdresa = data/DB.ini\r\nSekce=" +
                                      kDatabaze + "\r\nBin=1\r\n" + kComputerKey +
                                      "=0\r\nExtra=kept\r\nPassw=\r\n");
}

// A program INI file in UTF-16 is read, and its keys written in UTF-16, as the profile functions
// read and write it; a key that reads as its value already keeps its form, quotes and all.
TEST_F(SettingsLocationTest, Utf16ProgramIniIsReadAndWrittenInUtf16)
{
    const std::string content = Utf16File(u"[Ini]\r\nAdresa=\"Účetnictví.ini\"\r\nBin=1\r\n");
    folder.Write("dbsetup.ini", content);
    const TSettings settings = ReadAll();
    EXPECT_TRUE(RefusedFiles(settings).empty());
    EXPECT_EQ(settings.Location.DatabaseIniName, "Účetnictví.ini"_cp1250);
    EXPECT_TRUE(settings.Location.LimitsEnabled);
    IniFile saved(content);
    saved.WriteTexts(SettingsKeys::kIniSection, SaveSettingsLocation(settings.Location));
    EXPECT_EQ(saved.Content(),
              Utf16File(u"[Ini]\r\nAdresa=\"Účetnictví.ini\"\r\nBin=1\r\nPassw=\r\n"
                        u"Sekce=Databáze\r\nJméno počítače v hlavičce=0\r\n"));
}

// The start tells what it found in one order, the same for both front ends: a file that could not
// be read, keys read cut short, names of one file. Each stands in the way of a save, whose refusal
// tells it again.
TEST_F(SettingsLocationTest, TheStartTellsWhatItFoundInOneOrder)
{
    folder.Write("dbsetup.ini",
                 "[Ini]\r\nPassw=dbsetup.ini\r\nSekce=" + std::string(3000, 's') + "\r\n");
    WriteTooLarge("DB.ini", "");
    const TStartup startup = StartSettings(Program());
    ASSERT_EQ(startup.Notices.size(), 3u);
    const auto* notRead = std::get_if<Notices::FileNotRead>(&startup.Notices[0].what);
    ASSERT_TRUE(notRead);
    EXPECT_EQ(notRead->file.Role, TFileRole::DatabaseIni);
    EXPECT_TRUE(std::holds_alternative<Notices::ValuesCutShort>(startup.Notices[1].what));
    const auto* aliased = std::get_if<Notices::AliasedFiles>(&startup.Notices[2].what);
    ASSERT_TRUE(aliased);
    ASSERT_EQ(aliased->pairs.size(), 1u);
    EXPECT_EQ(aliased->pairs[0].file->role, TFileRole::ProgramIni);
    EXPECT_EQ(aliased->pairs[0].other->role, TFileRole::PasswordFile);
    for (const TNotice& notice : startup.Notices) {
        EXPECT_EQ(notice.kind, TNotice::Kind::Error);
        EXPECT_TRUE(notice.refusesSave);
    }
}

// A front end of another program, as dbsetup-cli is of the dialog, is given that program's INI
// file: the settings lie next to it, and a save keeps off the program named after it as it keeps
// off the running one.
TEST_F(SettingsLocationTest, AnotherProgramsIniFileKeepsThatProgramFromBeingWrittenOver)
{
    const base::Result<TProgram, TUnusableProgramFolder> program =
        ProgramOfIni(folder.File("Setup.ini"));
    ASSERT_TRUE(program);
    EXPECT_EQ(program->Dir, folder.Text());
    EXPECT_EQ(program->IniPath, folder.File("Setup.ini"));
    EXPECT_EQ(program->ExecutablePath, platform::ExecutablePath());
    folder.Write("Setup.ini", "[Ini]\r\nAdresa=DB.ini\r\n");
    EXPECT_EQ(ReadSettings(*program).Location.DatabaseIniPath, folder.File("DB.ini"));

    for (const std::string name : {"Setup", "Setup.exe"}) {
        SCOPED_TRACE(name);
        folder.Write(name, "the program");
        folder.Write("Setup.ini", "[Ini]\r\nPassw=" + name + "\r\n");
        const std::vector<TSaveRefusal> aliased = AliasedFiles(ReadSettings(*program));
        ASSERT_EQ(aliased.size(), 1u);
        EXPECT_TRUE(aliased[0].Is(TSaveRefusal::Reason::Aliased));
        EXPECT_EQ(aliased[0].file->role, TFileRole::PasswordFile);
        EXPECT_EQ(aliased[0].file->path, folder.File(name));
        EXPECT_EQ(aliased[0].other->role, TFileRole::Program);
        EXPECT_EQ(aliased[0].other->path, folder.File(name));
    }
    folder.Write("Setup.ini", "[Ini]\r\nPassw=DB.dat\r\n");
    EXPECT_TRUE(AliasedFiles(ReadSettings(*program)).empty());
}

} // namespace
