// What a save reports, in a dry run and when it writes: the values that differ from the files and
// the files it writes, none of them a file that holds its new content already.

#include "Cp1250.h"
#include "PasswordFileFormat.h"
#include "Platform.h"
#include "ProgramFolder.h"
#include "SettingsFiles.h"
#include "SettingsSave.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace Settings;
using Names = std::vector<std::string>;

TEST(SaveReport, NamesTheFilesWrittenAndOnlyThose)
{
    const TempFolder folder;
    const TProgram program = ProgramIn(folder);
    folder.Write("dbsetup.ini", "[Ini]\r\nAdresa=\r\nPassw=\r\nSekce=Databáze\r\nBin=1\r\n"
                                "Jméno počítače v hlavičce=0\r\n"_cp1250);
    folder.Write("DB.ini", "[Databáze]\r\nHost=h\r\nUser=u\r\nDatabase=d\r\n"
                           "MaxSegmentSQL=70000\r\nMinZip=80000\r\n"_cp1250);
    folder.Write("DB.dat", PasswordFileFormat::Encode(5, "heslo"));
    const auto stamp = [&](const char* name) {
        return std::filesystem::last_write_time(folder.Path() / name);
    };
    const auto programIniTime = stamp("dbsetup.ini");
    const TSettings settings = ReadSettings(program);

    const struct
    {
        const char* name;
        TFieldTexts fields;
        Names changed;
        Names written;
    } rows[] = {
        {"as held", settings.Values, {}, {}},
        {"a value", {"h2", "u", "heslo", "d", 70000, 80000}, {"Host"}, {folder.File("DB.ini")}},
        {"the password and a limit",
         {"h2", "u", "jiné", "d", 70000, 90000},
         {"Password", "MinZip"},
         {folder.File("DB.ini"), folder.File("DB.dat")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The dry run tells what the save then does.
        const auto expectReport = [&row](const TSaveReport& report) {
            EXPECT_EQ(report.changedFields, row.changed);
            EXPECT_EQ(report.writtenFiles, row.written);
            EXPECT_EQ(report.written, !row.written.empty());
        };
        const base::Result<TSaveReport, TSaveRefusal> planned = PlanSaveNow(settings, row.fields);
        ASSERT_TRUE(planned);
        expectReport(*planned);

        const base::Result<TSaveReport, TSaveProblem> saved = SaveSettings(settings, row.fields);
        ASSERT_TRUE(saved);
        expectReport(*saved);
        // Compared with what the files hold now, the same save writes nothing more.
        const base::Result<TSaveReport, TSaveProblem> again = SaveSettings(settings, row.fields);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->writtenFiles, Names{});
        EXPECT_FALSE(again->written);
    }
    EXPECT_EQ(stamp("dbsetup.ini"), programIniTime);
}

} // namespace
