// dbsetup-cli run in the test's own process, where the file system can be made to fail: what it
// does with the journal of an interrupted save, a write that fails, a password file read only in
// part, and running out of memory. The end-to-end tests (tests/e2e/test_cli.py) drive the built
// program for everything else.

#include "CliRun.h"

#include "ChildProcess.h"
#include "Cp1250.h"
#include "FaultyFileSystem.h"
#include "FileTestSupport.h"
#include "PasswordFileFormat.h"
#include "SaveJournal.h"
#include "TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr std::int32_t kKey = -7777;
const std::string kProgramIni = "[Ini]\r\nAdresa=DB.ini\r\nPassw=DB.dat\r\nSekce=Databáze\r\n"
                                "Bin=1\r\nJméno počítače v hlavičce=0\r\n"_cp1250;
const std::string kDatabaseIni = "[Databáze]\r\nHost=old-host\r\nUser=old-user\r\n"
                                 "Database=old\r\nMaxSegmentSQL=100000\r\nMinZip=200000\r\n"_cp1250;

const std::string kNew = "[Databáze]\r\nHost=new-host.example.cz\r\nUser=new-user\r\n"
                         "Database=new\r\n"_cp1250;
// What the killed write left: the new content's first bytes over the old.
const std::string kTorn = kNew.substr(0, 20) + kDatabaseIni.substr(20);

class StringConsole final : public TCliConsole
{
public:
    explicit StringConsole(std::string input = {}) : input_(std::move(input)) {}

    void Out(std::string_view text) override { out += text; }
    void Err(std::string_view text) override { err += text; }
    std::optional<std::string> ReadLine(std::size_t limit) override
    {
        if (input_.empty())
            return std::nullopt;
        std::string line = input_.substr(0, std::min(input_.find('\n'), limit + 1));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

    std::string out;
    std::string err;

private:
    std::string input_;
};

class CliRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("XDG_STATE_HOME", (state.Path() / "state").c_str(), 1);
        folder.Write("dbsetup.ini", kProgramIni);
        folder.Write("DB.ini", kDatabaseIni);
        folder.Write("DB.dat", PasswordFileFormat::Encode(kKey, "old-secret"));
    }

    // The path of name inside the folder as the program's arguments and output spell it.
    std::string Utf8File(std::string_view name) const
    {
        return CodePage1250::ToUtf8(folder.File(name));
    }

    int Run(std::vector<std::string> arguments, StringConsole& console) const
    {
        arguments.insert(arguments.begin(), {"--ini", Utf8File("dbsetup.ini")});
        return CliRun::Main(arguments, console);
    }

    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const std::string& name : FolderEntries(folder))
            files[name] = folder.Read(name);
        return files;
    }

    // A journal as a save that was killed while it wrote DB.ini from kDatabaseIni to kNew left
    // it: written by a process that ended without ending it.
    void LeaveJournal() const
    {
        ASSERT_EQ(InChild([&] {
                      return storage::SaveJournal::Begin(
                                 {{JournalEntry(folder.File("DB.ini"), kDatabaseIni, kNew)}})
                                 ? 0
                                 : 1;
                  }),
                  0);
    }

    TempFolder folder;
    TempFolder state;
};

// The start puts back what a killed save left, says so on standard error, and the set then goes
// ahead from the files as they were.
TEST_F(CliRunTest, AnInterruptedSaveIsPutBackAndToldBeforeTheSet)
{
    folder.Write("DB.ini", kTorn);
    LeaveJournal();

    StringConsole console;
    EXPECT_EQ(Run({"set", "User=new-user"}, console), 0);
    EXPECT_EQ(console.err, "Varování: Minulé uložení nastavení bylo přerušeno. Tento soubor byl "
                           "vrácen do stavu před ním: \"" +
                               Utf8File("DB.ini") +
                               "\". Změny z přerušeného uložení v něm nejsou. Zkontrolujte "
                               "nastavení a uložte je znovu.\n");
    EXPECT_EQ(console.out,
              "Změněno (changed): User\nZapsáno do:       " + Utf8File("DB.ini") + "\n");
    EXPECT_EQ(folder.Read("DB.ini"),
              "[Databáze]\r\nHost=old-host\r\nUser=new-user\r\n"
              "Database=old\r\nMaxSegmentSQL=100000\r\nMinZip=200000\r\n"_cp1250);
}

// A journal that cannot be settled now keeps its file from being read or written.
TEST_F(CliRunTest, AnInterruptedSaveThatCannotBeSettledRefusesTheSet)
{
    folder.Write("DB.ini", kTorn);
    LeaveJournal();
    StringConsole console;
    {
        FaultyFileSystem full(1, ENOSPC, FaultyFileSystem::Operation::Write);
        const platform::ScopedFileSystem scope(full);
        EXPECT_EQ(Run({"set", "Host=new-host", "Database=old"}, console), 4);
    }
    EXPECT_NE(console.err.find("Chyba: Minulé uložení nastavení bylo přerušeno a tento soubor se "
                               "teď nepodařilo zkontrolovat:"),
              std::string::npos)
        << console.err;
    EXPECT_NE(console.err.find("Chyba: Provedené změny nelze uložit, nic nebylo zapsáno. "
                               "Soubor \"" +
                               Utf8File("DB.ini") + "\" se při spuštění programu nepodařilo"),
              std::string::npos)
        << console.err;
    EXPECT_EQ(console.out, "");
    EXPECT_EQ(folder.Read("DB.ini"), kTorn);
}

// A write the system refuses half-way: the files written before it are put back, and the run
// says so and ends with 6.
TEST_F(CliRunTest, AFailedWritePutsTheFilesBack)
{
    const auto before = Files();
    StringConsole console("new-secret\n");
    {
        FaultyFileSystem failing(1, EIO, FaultyFileSystem::Operation::Write, folder.File("DB.dat"));
        const platform::ScopedFileSystem scope(failing);
        EXPECT_EQ(
            Run({"set", "--password-stdin", "Host=new-host", "--restart", "/nonexistent/companion"},
                console),
            6);
    }
    EXPECT_EQ(console.err, "Chyba: Provedené změny se nepodařilo zapsat... Chyba při zápisu do "
                           "souboru \"" +
                               Utf8File("DB.dat") + "\"... (chyba " + std::to_string(EIO) +
                               ") Všechny soubory jsou, jak byly před uložením.\n");
    EXPECT_EQ(console.out, "");
    const auto after = Files();
    for (const auto& [name, content] : before)
        EXPECT_EQ(after.at(name), content) << name;
}

// The dialog shows what it could decode of a damaged password file and lets its user see to it;
// a script would write that part over the file unseen.
TEST_F(CliRunTest, APasswordFileReadInPartIsWrittenOnlyWithANewPassword)
{
    const std::string damaged = PasswordFileFormat::Encode(kKey, "old-secret").substr(0, 20);
    folder.Write("DB.dat", damaged);

    StringConsole refused;
    EXPECT_EQ(Run({"set", "Host=new-host"}, refused), 4);
    EXPECT_EQ(refused.err, "Chyba: Soubor s heslem \"" + Utf8File("DB.dat") +
                               "\" se nepodařilo načíst celý (chyba 100). Uložení by do něj "
                               "zapsalo jen načtenou část hesla, a proto se nic neuloží. Zadejte "
                               "heslo volbou \"--password-stdin\".\n");
    EXPECT_EQ(folder.Read("DB.ini"), kDatabaseIni);
    EXPECT_EQ(folder.Read("DB.dat"), damaged);

    StringConsole shown;
    EXPECT_EQ(Run({"show"}, shown), 0);
    EXPECT_NE(shown.err.find("nepodařilo načíst celý (chyba 100)."), std::string::npos);

    StringConsole given("new-secret\r\n");
    EXPECT_EQ(Run({"set", "--password-stdin"}, given), 0) << given.err;
    EXPECT_EQ(folder.Read("DB.dat"), PasswordFileFormat::Encode(kKey, "new-secret"));
}

TEST_F(CliRunTest, RunningOutOfMemoryEndsWithOneAndWritesNothing)
{
    const auto before = Files();
    int operations = 0;
    {
        FaultyFileSystem counting;
        const platform::ScopedFileSystem scope(counting);
        StringConsole console;
        ASSERT_EQ(Run({"set", "--dry-run", "Host=new-host"}, console), 0);
        operations = counting.Counted();
    }
    for (int at = 1; at <= operations; ++at) {
        SCOPED_TRACE(at);
        StringConsole console;
        {
            FaultyFileSystem failing(at, FaultyFileSystem::kThrowBadAlloc);
            const platform::ScopedFileSystem scope(failing);
            EXPECT_EQ(Run({"set", "--dry-run", "Host=new-host"}, console), 1);
        }
        EXPECT_EQ(console.err, "Chyba: Programu došla paměť, a proto musí skončit.\n");
        EXPECT_EQ(console.out, "");
        EXPECT_EQ(Files(), before);
    }
}

// An error the program has no words of its own for is told in Czech, as the dialog tells it; the
// system's own English words follow on a line of their own.
TEST_F(CliRunTest, AnUnexpectedErrorIsToldInCzechAndTheSystemsWordsApart)
{
    const auto before = Files();
    StringConsole console;
    {
        FaultyFileSystem failing(1, FaultyFileSystem::kThrowLengthError);
        const platform::ScopedFileSystem scope(failing);
        EXPECT_EQ(Run({"set", "Host=new-host"}, console), 1);
    }
    EXPECT_EQ(console.err,
              "Chyba: Program musí skončit kvůli neočekávané chybě.\n"
              "dbsetup-cli: stopped by an unexpected error (basic_string::_M_create)\n");
    EXPECT_EQ(Files(), before);
}

} // namespace
