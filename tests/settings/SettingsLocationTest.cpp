#include "SettingsLocation.h"

#include "CommonUtils.h"
#include "Cp1250.h"
#include "FaultyFileSystem.h"
#include "FileTestSupport.h"
#include "IniFile.h"
#include "Platform.h"
#include "TempFolder.h"
#include "Utf16File.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace SettingsForm;
using platform::Failure;

// "Databáze" and "Jméno počítače v hlavičce" as the files hold them.
const std::string kDatabaze = "Databáze"_cp1250;
const std::string kComputerKey = "Jméno počítače v hlavičce"_cp1250;

class SettingsLocationTest : public ::testing::Test
{
protected:
    TSettingsLocation Read() const
    {
        return ReadSettingsLocation(folder.Path().string(), folder.File("dbsetup.ini"));
    }

    // A file that starts with content and is one byte larger than any settings file may be.
    void WriteTooLarge(std::string_view name, std::string_view content) const
    {
        folder.Write(name, content);
        std::filesystem::resize_file(folder.Path() / name, platform::kMaxSettingsFileSize + 1);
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
    TSettingsLocation location = Read();
    EXPECT_FALSE(location.LimitsEnabled);
    EXPECT_EQ(location.SectionName, kDatabaze);
    ASSERT_EQ(location.RefusedFiles.size(), 1u);
    EXPECT_EQ(location.RefusedFiles[0].Path, folder.File("dbsetup.ini"));
    EXPECT_EQ(location.RefusedFiles[0].Refusal.Why(), platform::Failure::Reason::TooLarge);

    folder.Write("dbsetup.ini", "[Ini]\r\nBin=1\r\nAdresa=Big.ini\r\nPassw=Big.dat\r\n");
    WriteTooLarge("Big.dat", "");
    WriteTooLarge("Big.ini", "");
    location = Read();
    EXPECT_TRUE(location.LimitsEnabled);
    ASSERT_EQ(location.RefusedFiles.size(), 2u);
    EXPECT_EQ(location.RefusedFiles[0].Path, folder.File("Big.ini"));
    EXPECT_EQ(location.RefusedFiles[1].Path, folder.File("Big.dat"));

    // Each file is noted once, whatever names it.
    folder.Write("dbsetup.ini", "[Ini]\r\nAdresa=Big.ini\r\nPassw=Big.ini\r\n");
    EXPECT_EQ(Read().RefusedFiles.size(), 1u);
}

// A file that is there but is not read is refused, whatever keeps it from being read.
TEST_F(SettingsLocationTest, FilesThatCannotBeReadAreRefused)
{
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
        const TSettingsLocation location = Read();
        std::vector<std::pair<std::string, Failure::Reason>> refused;
        for (const TRefusedFile& file : location.RefusedFiles)
            refused.emplace_back(std::filesystem::path(file.Path).filename().string(),
                                 file.Refusal.Why());
        EXPECT_EQ(refused, row.refused);
        EXPECT_FALSE(location.LimitsEnabled);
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
    SettingsLocation.ComputerNameInSection = false;
    EXPECT_EQ(SectionPrefix(), "");
    SettingsLocation.ComputerNameInSection = true;
    EXPECT_EQ(SectionPrefix(), CommonUtils::ComputerName() + " - ");
    SettingsLocation = {};
}

TEST_F(SettingsLocationTest, SavingWithoutProgramIniCreatesItWithTheReadValues)
{
    SettingsLocation = Read();
    ASSERT_TRUE(SaveSettingsLocation());
    EXPECT_EQ(folder.Read("dbsetup.ini"), "[Ini]\r\nAdresa=\r\nPassw=\r\nSekce=" + kDatabaze +
                                              "\r\nBin=0\r\n" + kComputerKey + "=0\r\n");
    SettingsLocation = {};
}

TEST_F(SettingsLocationTest, SavingChangesOnlyTheValuesOfItsOwnKeys)
{
    const std::string before = "; program settings\r\n"
                               "[Other]\r\nAdresa=elsewhere.ini\r\n\r\n"
                               "[Ini]\r\nAdresa = data/DB.ini\r\nSekce=\r\nBin=0x1\r\n" +
                               kComputerKey + "=True\r\nExtra=kept\r\n";
    folder.Write("dbsetup.ini", before);
    SettingsLocation = Read();
    ASSERT_TRUE(SaveSettingsLocation());
    EXPECT_EQ(folder.Read("dbsetup.ini"), "; program settings\r\n"
                                          "[Other]\r\nAdresa=elsewhere.ini\r\n\r\n"
                                          "[Ini]\r\nAdresa =data/DB.ini\r\nSekce=" +
                                              kDatabaze + "\r\nBin=1\r\n" + kComputerKey +
                                              "=0\r\nExtra=kept\r\nPassw=\r\n");
    SettingsLocation = {};
}

// A program INI file in UTF-16 is read, and saved in UTF-16, as the profile functions read and
// write it.
TEST_F(SettingsLocationTest, Utf16ProgramIniIsReadAndSavedInUtf16)
{
    folder.Write("dbsetup.ini", Utf16File(u"[Ini]\r\nAdresa=Účetnictví.ini\r\nBin=1\r\n"));
    SettingsLocation = Read();
    EXPECT_TRUE(SettingsLocation.RefusedFiles.empty());
    EXPECT_EQ(SettingsLocation.DatabaseIniName, "Účetnictví.ini"_cp1250);
    EXPECT_TRUE(SettingsLocation.LimitsEnabled);
    ASSERT_TRUE(SaveSettingsLocation());
    EXPECT_EQ(folder.Read("dbsetup.ini"),
              Utf16File(u"[Ini]\r\nAdresa=Účetnictví.ini\r\nBin=1\r\nPassw=\r\nSekce=Databáze\r\n"
                        u"Jméno počítače v hlavičce=0\r\n"));
    SettingsLocation = {};
}

// A program INI file refused for reading is no file to write over.
TEST_F(SettingsLocationTest, SavingIntoARefusedProgramIniGivesItsRefusal)
{
    WriteTooLarge("dbsetup.ini", "[Ini]\r\n");
    SettingsLocation = Read();
    EXPECT_EQ(FailureOf(SaveSettingsLocation()), SettingsLocation.RefusedFiles.at(0).Refusal);
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "dbsetup.ini"),
              platform::kMaxSettingsFileSize + 1);
    SettingsLocation = {};
}

// The values are written back as they were read, without quotes, as the profile functions write
// them.
TEST_F(SettingsLocationTest, SavingWritesTheValuesAsRead)
{
    folder.Write("dbsetup.ini", "[Ini]\r\nAdresa=\" x.ini\"\r\nPassw='DB.dat'\r\nSekce=\" \"\r\n");
    SettingsLocation = Read();
    EXPECT_EQ(SettingsLocation.DatabaseIniName, " x.ini");
    EXPECT_EQ(SettingsLocation.SectionName, " ");
    ASSERT_TRUE(SaveSettingsLocation());
    EXPECT_EQ(folder.Read("dbsetup.ini"),
              "[Ini]\r\nAdresa= x.ini\r\nPassw=DB.dat\r\nSekce= \r\nBin=0\r\n" + kComputerKey +
                  "=0\r\n");
    SettingsLocation = {};
}

TEST_F(SettingsLocationTest, RefusedSaveChangesNothing)
{
    const std::string before = "[Ini]\r\nBin=1\r\n";
    folder.Write("dbsetup.ini", before);
    folder.MakeReadOnly("dbsetup.ini");
    SettingsLocation = Read();
    EXPECT_EQ(FailureOf(SaveSettingsLocation()), SystemFailure(kAccessDenied));
    EXPECT_EQ(folder.Read("dbsetup.ini"), before);
    SettingsLocation = {};
}

} // namespace
