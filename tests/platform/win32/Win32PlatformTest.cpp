#include "CodePage1250.h"
#include "CommonUtils.h"
#include "Cp1250.h"
#include "Platform.h"
#include "Process.h"
#include "TempFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Arguments = std::vector<std::string>;

// The build hands over its paths in its own form; the command lines here need Windows paths.
const std::string kCompanion = fs::absolute(DBSETUP_COMPANION).string();
const std::string kRecorder = fs::absolute(DBSETUP_PLATFORM_RECORDER).string();

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A copy of the companion at name inside the folder, its directories created; its Windows path.
std::string CopyOfCompanion(const TempFolder& folder, const std::string& name)
{
    const std::string copy = folder.File(name);
    fs::create_directories(fs::path(copy).parent_path());
    EXPECT_TRUE(CopyFileA(kCompanion.c_str(), copy.c_str(), TRUE)) << copy;
    return copy;
}

// What the recording companion wrote about how it was started.
struct Record
{
    std::string workingDirectory;
    Arguments arguments;
};

// The file's content once it can be opened; nothing while it cannot.
std::optional<std::string> ReadOnceOpen(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The companion renames its record into place, so once the file is there it is whole. Until the
// rename has closed its handle, which holds the file with delete access, the C runtime cannot
// open it (it does not share deletion), so opening is tried again until it succeeds.
std::optional<Record> WaitForRecord(const TempFolder& folder)
{
    // Generous for a loaded machine under Wine; only a failure waits this long.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    std::optional<std::string> text;
    while (!(text = ReadOnceOpen(folder.File("record.txt")))) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
    const std::vector<std::string> lines = Lines(*text);
    if (lines.size() < 4)
        return std::nullopt;
    // Its copy and its working directory lie in the folder, which Windows removes only once the
    // companion has ended. Line 2 is its process id; lines 3 and 4 tell nothing on Windows.
    if (const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, std::stoul(lines[1]))) {
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
    return Record{lines[0], Arguments(lines.begin() + 4, lines.end())};
}

class Win32RunDetached : public testing::Test
{
protected:
    TempFolder folder;
    const std::string record = folder.File("record.txt");
};

TEST_F(Win32RunDetached, StartsTheProgramInItsDirectoryWithItsArguments)
{
    const std::string companion = CopyOfCompanion(folder, "apps\\companion.exe");
    // \xE8 is the code page's c with caron.
    ASSERT_TRUE(
        CommonUtils::RunDetached(companion + ' ' + record + " plain \"two words\" č \"\""_cp1250));

    const auto started = WaitForRecord(folder);
    ASSERT_TRUE(started);
    EXPECT_TRUE(fs::equivalent(started->workingDirectory, folder.Path() / "apps"))
        << started->workingDirectory;
    EXPECT_EQ(started->arguments, (Arguments{"plain", "two words", "č"_cp1250, ""}));
}

TEST_F(Win32RunDetached, QuotedProgramPathWithASpaceStartsInItsDirectory)
{
    const std::string companion = CopyOfCompanion(folder, "my apps\\companion.exe");
    ASSERT_TRUE(CommonUtils::RunDetached('"' + companion + "\" " + record));

    const auto started = WaitForRecord(folder);
    ASSERT_TRUE(started);
    EXPECT_TRUE(fs::equivalent(started->workingDirectory, folder.Path() / "my apps"))
        << started->workingDirectory;
    EXPECT_TRUE(started->arguments.empty());
}

// "tool.exe -x": Windows finds the program on the search path, and it starts in our directory.
TEST_F(Win32RunDetached, ProgramWithoutADirectoryStartsInOurDirectory)
{
    CopyOfCompanion(folder, "bin\\companion.exe");
    fs::create_directory(folder.Path() / "work");
    char searchPath[32768] = {};
    const bool hadSearchPath = GetEnvironmentVariableA("PATH", searchPath, sizeof searchPath) != 0;
    const fs::path ours = fs::current_path();
    SetEnvironmentVariableA("PATH", folder.File("bin").c_str());
    fs::current_path(folder.Path() / "work");

    const bool launched = CommonUtils::RunDetached("companion.exe " + record);
    fs::current_path(ours);
    SetEnvironmentVariableA("PATH", hadSearchPath ? searchPath : nullptr);

    ASSERT_TRUE(launched);
    const auto started = WaitForRecord(folder);
    ASSERT_TRUE(started);
    EXPECT_TRUE(fs::equivalent(started->workingDirectory, folder.Path() / "work"))
        << started->workingDirectory;
}

TEST_F(Win32RunDetached, ReportsWhatCannotBeStarted)
{
    folder.Write("plain.txt", "not a program");
    const std::string companion = CopyOfCompanion(folder, "companion.exe");
    const std::string commandLines[] = {
        "",
        "    ",
        "\t",
        folder.File("missing.exe") + ' ' + record,
        folder.File("plain.txt") + ' ' + record,
        folder.Text() + ' ' + record,
        "\"\" " + record,
    };
    for (const std::string& commandLine : commandLines)
        EXPECT_FALSE(CommonUtils::RunDetached(commandLine)) << '"' << commandLine << '"';
    // Windows refuses to start a process in a directory that is missing, a file or the empty
    // text; the last is why a program part without a directory passes none.
    for (const std::string& directory :
         {folder.File("missing"), folder.File("plain.txt"), std::string()})
        EXPECT_FALSE(platform::StartDetached(companion + ' ' + record, directory))
            << '"' << directory << '"';

    EXPECT_FALSE(folder.Exists("record.txt"));
}

TEST(Win32Platform, UpperCaseFollowsTheCodePageTable)
{
    ASSERT_EQ(GetACP(), 1250u) << "the tests run under a Czech locale, LANG=cs_CZ.UTF-8";
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        EXPECT_EQ(platform::UpperCase(byte), CodePage1250::ToUpper(byte))
            << "byte " << std::hex << value;
    }
}

// Text in the code page, widened as the system widens it.
std::wstring Widened(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

// The recorder, copied into directory and started from there with the given text after its own
// quoted path: what it recorded, or why there is nothing. The folder's name may be one the code
// page cannot hold, so everything here speaks the system's UTF-16.
std::vector<std::string> RecorderLines(const fs::path& directory, const std::string& arguments)
{
    const fs::path recorder = directory / "recorder.exe";
    if (!fs::exists(recorder) && !CopyFileW(fs::path(kRecorder).c_str(), recorder.c_str(), TRUE))
        return {"not copied: " + std::to_string(GetLastError())};
    std::wstring commandLine = L'"' + recorder.wstring() + L'"' + Widened(arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.c_str(), &startup, &process))
        return {"not started: " + std::to_string(GetLastError())};
    const DWORD waited = WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (waited != WAIT_OBJECT_0)
        return {"did not end"};
    std::ifstream in(directory / "platform.txt", std::ios::binary);
    return Lines({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

TEST(Win32Platform, ProgramDirAndArgumentsComeFromTheSystemInTheCodePage)
{
    TempFolder folder;
    // "Databáze 1": a space and a letter of the code page.
    const std::string directory = folder.Text() + "\\Databáze 1"_cp1250;
    ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));

    const std::pair<std::string, Arguments> cases[] = {
        {"", {}},
        {R"( "C:\Apps\tool.exe -x")", {R"(C:\Apps\tool.exe -x)"}},
        // A backslash before a quote is an ordinary character, unlike in the runtime's argv.
        {R"( "C:\My Apps\" x)", {R"(C:\My Apps\)", "x"}},
        {" pre\"fix mid\"post čš \"\""_cp1250, {"prefix midpost", "čš"_cp1250, ""}},
    };
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(arguments);
        const std::vector<std::string> lines = RecorderLines(Widened(directory), arguments);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), directory);
        EXPECT_EQ(Arguments(lines.begin() + 1, lines.end()), expected);
    }
}

// In a folder whose name the code page cannot hold, the system's A functions would give '?' in
// its place, a path that leads nowhere or elsewhere: there is no program folder at all instead.
TEST(Win32Platform, AProgramDirTheCodePageCannotHoldIsNone)
{
    TempFolder folder;
    const fs::path directory = folder.Path() / L"\u6F22\u5B57"; // a Chinese name
    ASSERT_TRUE(CreateDirectoryW(directory.c_str(), nullptr));
    EXPECT_EQ(RecorderLines(directory, ""), std::vector<std::string>{""});
}

std::uint64_t StartOf(HANDLE process)
{
    FILETIME created = {}, ended = {}, kernel = {}, user = {};
    EXPECT_TRUE(GetProcessTimes(process, &created, &ended, &kernel, &user));
    return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

// Who holds a lock is told by process and start: a process still runs while it has not ended, and
// another that got its number later is not it.
TEST(Win32Process, TellsWhetherAProcessStillRuns)
{
    const platform::ProcessId self = platform::ThisProcess();
    EXPECT_EQ(self.number, GetCurrentProcessId());
    EXPECT_TRUE(platform::ProcessRunning(self));
    EXPECT_FALSE(platform::ProcessRunning({self.number, self.started + 1}));
    EXPECT_FALSE(platform::ProcessRunning({}));
    EXPECT_FALSE(platform::UserName().empty());

    std::wstring commandLine = L'"' + fs::path(kCompanion).wstring() + L'"';
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED, nullptr, nullptr, &startup, &child));
    const platform::ProcessId other{child.dwProcessId, StartOf(child.hProcess)};
    EXPECT_TRUE(platform::ProcessRunning(other));
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
    EXPECT_FALSE(platform::ProcessRunning(other));
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}

} // namespace
