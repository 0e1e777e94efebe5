/*
 * Tests how programs are started detached and how the computer name is formed on POSIX. The start
 * tests pass a command line naming a companion program and a record file to the platform code,
 * then wait for that file and compare the directory, parent, session and arguments it reports.
 * Since a detached program is no child of the test, the file is the only way back. The name test
 * forks a child with a host name of its own and reads its answer through a pipe. Current directory
 * and PATH belong to the whole process, so tests that change them restore them before asserting.
 */
#include "CommonUtils.h"
#include "Cp1250.h"
#include "FileSystem.h"
#include "Platform.h"
#include "TempFolder.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kCompanion = DBSETUP_COMPANION;

// What the recording companion wrote about how it was started.
struct Record
{
    fs::path workingDirectory;
    // Parent process id as the companion saw it; a detached start must not show the test's own id
    // here.
    pid_t parent = 0;
    bool sessionLeader = false;
    // What followed the record file on the command line, so empty when nothing did.
    std::vector<std::string> arguments;
};

// The companion renames its record into place, so once the file is there it is whole.
std::optional<Record> WaitForRecord(const fs::path& file)
{
    // Generous for a loaded machine under the sanitizers; only a failure waits this long.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
    std::ifstream in(file, std::ios::binary);
    std::string workingDirectory, pid, parent, sessionLeader;
    std::getline(in, workingDirectory);
    // The companion's own id is read only to get past its line.
    std::getline(in, pid);
    std::getline(in, parent);
    std::getline(in, sessionLeader);
    Record record{
        workingDirectory, static_cast<pid_t>(std::stol(parent)), sessionLeader == "1", {}};
    // One argument per line up to the end of the file; an empty line is an empty argument and is
    // kept.
    for (std::string argument; std::getline(in, argument);)
        record.arguments.push_back(argument);
    return record;
}

// With WNOHANG a running child gives 0 and an exited one its id, so only ECHILD proves that the
// start left neither a child nor a zombie behind.
bool NoChildLeft()
{
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Command lines are code page 1250 texts, as the settings hold them.
std::string Text(const fs::path& path)
{
    return platform::PathText(path);
}

// The quotes keep a path with spaces as one argument; nothing is escaped, so the path itself may
// hold no double quote.
std::string Quoted(const fs::path& path)
{
    return '"' + Text(path) + '"';
}

class RunDetachedTest : public ::testing::Test
{
protected:
    TempFolder folder;
    // Initialized from folder, which must therefore stay declared before it.
    const fs::path recordFile = folder.Path() / "record.txt";
};

TEST_F(RunDetachedTest, StartsTheProgramDetachedInItsDirectoryWithItsArguments)
{
    // \xE8 is the code page's c with caron.
    ASSERT_TRUE(CommonUtils::RunDetached(Quoted(kCompanion) + ' ' + Quoted(recordFile) +
                                         " plain \"two words\" č \"\""_cp1250));
    // Asked before waiting for the record: whatever process the start needed in between must be
    // reaped by the time the call returns.
    EXPECT_TRUE(NoChildLeft());

    const auto record = WaitForRecord(recordFile);
    ASSERT_TRUE(record);
    // Compares the directories themselves, not their spelling, so a path through a symbolic link
    // matches too.
    EXPECT_TRUE(fs::equivalent(record->workingDirectory, kCompanion.parent_path()));
    EXPECT_EQ(record->arguments, (std::vector<std::string>{"plain", "two words", "č", ""}));
    EXPECT_NE(record->parent, getpid());
    EXPECT_TRUE(record->sessionLeader);
}

TEST_F(RunDetachedTest, QuotedProgramPathWithASpaceStartsInItsDirectory)
{
    const fs::path apps = folder.Path() / "my apps";
    fs::create_directory(apps);
    // The link lies in another directory than its target, so the check below tells that the
    // directory comes from the path as given, not from the resolved one.
    fs::create_symlink(kCompanion, apps / "companion");

    ASSERT_TRUE(CommonUtils::RunDetached(Quoted(apps / "companion") + ' ' + Quoted(recordFile)));
    const auto record = WaitForRecord(recordFile);
    ASSERT_TRUE(record);
    EXPECT_TRUE(fs::equivalent(record->workingDirectory, apps));
    EXPECT_TRUE(record->arguments.empty());
}

// A relative program path is looked up from our directory, not from the one the program is
// started in.
TEST_F(RunDetachedTest, RelativeProgramPathIsFoundFromOurDirectory)
{
    fs::create_directory(folder.Path() / "bin");
    fs::create_symlink(kCompanion, folder.Path() / "bin" / "companion");
    const fs::path ours = fs::current_path();
    fs::current_path(folder.Path());
    const bool started = CommonUtils::RunDetached("bin/companion " + Quoted(recordFile));
    // Restored before the first ASSERT, which would leave the function and the later tests in the
    // temporary folder.
    fs::current_path(ours);

    ASSERT_TRUE(started);
    const auto record = WaitForRecord(recordFile);
    ASSERT_TRUE(record);
    EXPECT_TRUE(fs::equivalent(record->workingDirectory, folder.Path() / "bin"));
}

TEST_F(RunDetachedTest, ProgramFromTheSearchPathStartsInOurDirectory)
{
    const char* searchPath = std::getenv("PATH");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string savedSearchPath = searchPath ? searchPath : "";
    setenv("PATH", kCompanion.parent_path().c_str(), 1);
    const bool started =
        CommonUtils::RunDetached(Text(kCompanion.filename()) + ' ' + Quoted(recordFile));
    setenv("PATH", savedSearchPath.c_str(), 1);

    ASSERT_TRUE(started);
    const auto record = WaitForRecord(recordFile);
    ASSERT_TRUE(record);
    EXPECT_TRUE(fs::equivalent(record->workingDirectory, fs::current_path()));
}

TEST_F(RunDetachedTest, ReportsWhatCannotBeStarted)
{
    folder.Write("plain.txt", "not a program");
    const std::string record = ' ' + Quoted(recordFile);
    const std::string commandLines[] = {
        "",
        "    ",
        folder.File("missing") + record,
        folder.File("plain.txt") + record,
        Text(folder.Path()) + record,
        "\"\"" + record,
        "\t",
    };
    for (const std::string& commandLine : commandLines)
        EXPECT_FALSE(CommonUtils::RunDetached(commandLine)) << '"' << commandLine << '"';
    // Here the program is good and only the working directory is missing or is a file; the start
    // must fail rather than run the companion elsewhere.
    EXPECT_FALSE(platform::StartDetached(Quoted(kCompanion) + record, folder.File("missing")));
    EXPECT_FALSE(platform::StartDetached(Quoted(kCompanion) + record, folder.File("plain.txt")));

    // A start that fails must clean up its processes as well.
    EXPECT_TRUE(NoChildLeft());
    EXPECT_FALSE(fs::exists(recordFile));
}

// ComputerName as a child sees it under another host name: "V" and the name, "N" for none, or
// "S" when this system does not let us give the child a host name of its own.
std::string ComputerNameUnderHostName(std::string_view host)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string answer = "S";
        // The new UTS namespace belongs to the child alone, so the machine and the test process
        // keep their host name.
        if (unshare(CLONE_NEWUTS) == 0 && sethostname(host.data(), host.size()) == 0) {
            const auto name = platform::ComputerName();
            answer = name ? 'V' + *name : "N";
        }
        [[maybe_unused]] const auto written = write(channel[1], answer.data(), answer.size());
        // Leaves without running the test program's exit handlers or flushing its copied output
        // buffers a second time.
        _exit(0);
    }
    // While the parent held this end open, the read loop below would never see the end of the
    // data.
    close(channel[1]);
    std::string answer;
    char buffer[64];
    for (ssize_t length; (length = read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(length));
    close(channel[0]);
    // Reaps the child, which NoChildLeft would otherwise find in a later test of the same process.
    waitpid(child, nullptr, 0);
    return answer;
}

TEST(PosixComputerName, IsTheHostNameMadeIntoANetBiosName)
{
    // The name ends at the first dot, is upper-cased and cut to 15 characters: the 16 letters a to
    // p lose the p. Each byte that doesn't fit becomes an underscore, so the two UTF-8 bytes C3 A1
    // give two. Nothing before the dot means no name.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"my-host.example.com", "VMY-HOST"},
        {"abcdefghijklmno", "VABCDEFGHIJKLMNO"},
        {"abcdefghijklmnop", "VABCDEFGHIJKLMNO"},
        {"db_1+x y", "VDB_1_X_Y"},
        {"pc\xC3\xA1", "VPC__"},
        {".example.com", "N"},
        {"", "N"},
    };
    if (ComputerNameUnderHostName("probe") == "S")
        GTEST_SKIP() << "no UTS namespace for this user";
    for (const auto& [host, answer] : cases)
        EXPECT_EQ(ComputerNameUnderHostName(host), answer) << host;
}

} // namespace
