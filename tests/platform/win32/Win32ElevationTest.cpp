#include "Cp1250.h"
#include "Elevation.h"
#include "FileTestSupport.h"
#include "LinkedToken.h"
#include "Platform.h"
#include "SystemFailure.h"
#include "TempFolder.h"
#include "win32/Win32DesktopShell.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>
#include <tuple>
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::DetachedStart;
using Lines = std::vector<std::string>;

const std::string kCompanion = fs::absolute(DBSETUP_COMPANION).string();
const std::string kRecorder = fs::absolute(DBSETUP_ELEVATION_RECORDER).string();

bool UnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

Lines LinesOf(const std::string& text)
{
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The file's lines once it can be opened and ready says they are complete; nothing after a
// minute, generous for a loaded machine under Wine.
std::optional<Lines> WaitForLines(const std::string& path,
                                  const std::function<bool(const Lines&)>& ready)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            const Lines lines =
                LinesOf({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
            if (ready(lines))
                return lines;
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

// The recording companion's record: its working directory, its process id, then (from the
// fifth line) its arguments. It renames the record into place, so a record that opens is whole.
struct CompanionRecord
{
    std::string workingDirectory;
    Lines arguments;
};

std::optional<CompanionRecord> WaitForCompanion(const std::string& path)
{
    const auto lines = WaitForLines(path, [](const Lines& read) { return read.size() >= 4; });
    if (!lines)
        return std::nullopt;
    // Its folder goes with the test, which Windows removes only once the companion has ended.
    if (const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, std::stoul(lines->at(1)))) {
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
    return CompanionRecord{lines->front(), Lines(lines->begin() + 4, lines->end())};
}

TEST(Win32Elevation, WhatThisProcessIsGiven)
{
    const auto elevation = platform::ProcessElevation();
    ASSERT_TRUE(elevation);
    EXPECT_FALSE(elevation->elevated && elevation->offerable);
    // Under Wine every process is elevated (a full token of high integrity), and UAC is off.
    if (UnderWine()) {
        EXPECT_EQ(*elevation, (platform::Elevation{true, false}));
    }
    std::cout << "elevated " << elevation->elevated << ", offerable " << elevation->offerable
              << '\n';
}

// An elevated dbsetup starts the companion through the shell of the user's desktop, where there
// is one; Wine has none (its explorer gives no shell window, and serves the shell's objects only
// at times), so there it starts directly, and elevated, as everything under Wine is.
TEST(Win32Elevation, AnElevatedProcessStartsTheCompanionWithTheDesktopUsersRights)
{
    const auto elevation = platform::ProcessElevation();
    ASSERT_TRUE(elevation);
    if (!elevation->elevated)
        GTEST_SKIP() << "only an elevated process starts through the desktop's shell";
    TempFolder folder;
    const std::string record = folder.File("record.txt");
    fs::create_directories(folder.Path() / "apps");
    const std::string companion = folder.File("apps\\companion.exe");
    ASSERT_TRUE(CopyFileA(kCompanion.c_str(), companion.c_str(), TRUE));

    const auto started = platform::StartDetached(
        companion + ' ' + record + " plain \"two words\" č \"\""_cp1250, folder.File("apps"));
    ASSERT_TRUE(started) << started.error().Number();
    EXPECT_EQ(*started, GetShellWindow() != nullptr ? DetachedStart::ThroughDesktopShell
                                                    : DetachedStart::DirectElevated);
    const auto companionRecord = WaitForCompanion(record);
    ASSERT_TRUE(companionRecord);
    EXPECT_TRUE(fs::equivalent(companionRecord->workingDirectory, folder.Path() / "apps"));
    EXPECT_EQ(companionRecord->arguments, (Lines{"plain", "two words", "č"_cp1250, ""}));
}

// What the desktop's shell would be asked to start: the program as Windows finds it, trying each
// unquoted blank from the left, with the rest of the line as its arguments; never a document,
// which the shell would open with its program.
class Win32ShellStart : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* copy :
             {"apps\\companion.exe", "my apps\\companion.exe", "bin\\tool.exe"}) {
            fs::create_directories(fs::path(folder.File(copy)).parent_path());
            ASSERT_TRUE(CopyFileA(kCompanion.c_str(), folder.File(copy).c_str(), TRUE));
        }
        folder.Write("plain.txt", "not a program");
    }

    TempFolder folder;
};

// The search path for programs, another for as long as the object lives.
class ScopedSearchPath
{
public:
    explicit ScopedSearchPath(const std::string& path)
        : had_(GetEnvironmentVariableA("PATH", previous_, sizeof previous_) != 0)
    {
        SetEnvironmentVariableA("PATH", path.c_str());
    }
    ~ScopedSearchPath() { SetEnvironmentVariableA("PATH", had_ ? previous_ : nullptr); }
    ScopedSearchPath(const ScopedSearchPath&) = delete;
    ScopedSearchPath& operator=(const ScopedSearchPath&) = delete;

private:
    char previous_[32768] = {};
    bool had_;
};

TEST_F(Win32ShellStart, TheProgramIsFoundAsWindowsFindsIt)
{
    const ScopedSearchPath searchPath(folder.File("bin"));
    struct Row
    {
        std::string commandLine;
        std::optional<std::string> workingDirectory;
        std::string program;
        std::wstring arguments;
        fs::path directory;
    };
    const Row rows[] = {
        {folder.File("my apps\\companion.exe") + " a \"b c\"", std::nullopt,
         folder.File("my apps\\companion.exe"), L"a \"b c\"", fs::current_path()},
        {'"' + folder.File("my apps\\companion.exe") + "\"  x", folder.File("apps"),
         folder.File("my apps\\companion.exe"), L"x", folder.Path() / "apps"},
        {folder.File("apps\\companion") + " -x č"_cp1250, std::nullopt,
         folder.File("apps\\companion.exe"), L"-x \u010D", fs::current_path()},
        {"tool -y", std::nullopt, folder.File("bin\\tool.exe"), L"-y", fs::current_path()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        const auto start = platform::ShellStartOf(row.commandLine, row.workingDirectory);
        ASSERT_TRUE(start) << start.error().Number();
        EXPECT_TRUE(fs::equivalent(start->program, row.program)) << fs::path(start->program);
        EXPECT_EQ(start->arguments, row.arguments);
        EXPECT_TRUE(fs::equivalent(start->directory, row.directory)) << fs::path(start->directory);
    }
}

TEST_F(Win32ShellStart, RefusesWhatCreateProcessWouldRefuse)
{
    const std::string companion = folder.File("apps\\companion.exe");
    const std::tuple<std::string, std::optional<std::string>, int> refused[] = {
        {folder.File("plain.txt"), std::nullopt, ERROR_BAD_EXE_FORMAT},
        {folder.File("missing.exe") + " x", std::nullopt, ERROR_FILE_NOT_FOUND},
        // A folder is no program, with or without what follows it.
        {folder.File("apps") + " x", std::nullopt, ERROR_FILE_NOT_FOUND},
        {"\"\" x", std::nullopt, ERROR_FILE_NOT_FOUND},
        {companion, folder.File("plain.txt"), ERROR_DIRECTORY},
        {companion, folder.File("missing"), ERROR_DIRECTORY},
        {companion, std::string(), ERROR_DIRECTORY},
    };
    for (const auto& [commandLine, workingDirectory, error] : refused) {
        SCOPED_TRACE(commandLine + " in " + workingDirectory.value_or("ours"));
        const auto start = platform::ShellStartOf(commandLine, workingDirectory);
        ASSERT_FALSE(start);
        EXPECT_EQ(start.error(), SystemFailure(error));
    }
}

// The recorder's blocks: for each start, its elevation, whether it was a restart for the rights,
// its current folder and arguments.
struct Instance
{
    std::string elevation;
    std::string restartedForRights;
    std::string currentFolder;
    Lines arguments;
};

std::vector<Instance> Instances(const Lines& lines)
{
    std::vector<Instance> instances;
    for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
        if (lines[i] != "instance")
            continue;
        Instance instance{lines[i + 1], lines[i + 2], lines[i + 3], {}};
        for (i += 4; i < lines.size() && lines[i] != "end"; ++i)
            instance.arguments.push_back(lines[i]);
        if (i == lines.size())
            break;
        instances.push_back(std::move(instance));
    }
    return instances;
}

// A process of the filtered token is not elevated, is offered elevation, starts the companion as
// dbsetup always has, and restarts itself with the arguments it has and in its current folder,
// marked as a restart for the rights: where the restart is no more elevated than its starter,
// as under Wine, it knows not to ask again. The restart is asked for under Wine only, where no
// prompt waits for a user.
TEST(Win32Elevation, AFilteredTokenIsOfferedElevation)
{
    const auto elevation = platform::ProcessElevation();
    ASSERT_TRUE(elevation);
    const HANDLE token = elevation->elevated ? LinkedPrimaryToken() : nullptr;
    if (token == nullptr)
        GTEST_SKIP() << "this process has no filtered token to start the recorder with";
    TempFolder folder;
    fs::create_directory(folder.Path() / "work");
    const std::string record = folder.File("record.txt");
    const std::string companionRecord = folder.File("companion.txt");
    const Lines arguments{record,          kCompanion,
                          companionRecord, UnderWine() ? "restart" : "stay",
                          "two words",     "č"_cp1250};

    std::wstring commandLine = L'"' + fs::path(kRecorder).wstring() + L'"';
    for (const std::string& argument : arguments) {
        std::wstring wide(argument.size(), L'\0');
        wide.resize(static_cast<std::size_t>(
            MultiByteToWideChar(CP_ACP, 0, argument.data(), static_cast<int>(argument.size()),
                                wide.data(), static_cast<int>(wide.size()))));
        commandLine += L" \"" + wide + L'"';
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const fs::path work = folder.Path() / "work";
    const BOOL created = CreateProcessAsUserW(token, nullptr, commandLine.data(), nullptr, nullptr,
                                              FALSE, 0, nullptr, work.c_str(), &startup, &process);
    const DWORD error = GetLastError();
    CloseHandle(token);
    if (!created && error == ERROR_PRIVILEGE_NOT_HELD)
        GTEST_SKIP() << "this process may not start another with the filtered token";
    ASSERT_TRUE(created) << error;
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    const auto actions =
        WaitForLines(record + ".actions", [](const Lines& read) { return read.size() == 2; });
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->at(0), "start " + std::to_string(static_cast<int>(DetachedStart::Direct)));
    const auto companion = WaitForCompanion(companionRecord);
    EXPECT_TRUE(companion);

    const std::size_t starts = UnderWine() ? 2 : 1;
    const auto lines =
        WaitForLines(record, [&](const Lines& read) { return Instances(read).size() == starts; });
    ASSERT_TRUE(lines);
    const std::vector<Instance> instances = Instances(*lines);
    EXPECT_EQ(instances[0].elevation, "0 1");
    EXPECT_EQ(instances[0].restartedForRights, "0");
    EXPECT_TRUE(fs::equivalent(instances[0].currentFolder, work));
    EXPECT_EQ(instances[0].arguments, arguments);
    if (!UnderWine()) {
        EXPECT_EQ(actions->at(1), "restart not asked");
        return;
    }
    EXPECT_EQ(actions->at(1), "restart ok");
    // Wine takes "runas" for "open": the program starts again, but with the same token.
    EXPECT_EQ(instances[1].elevation, "0 1");
    EXPECT_EQ(instances[1].restartedForRights, "1");
    EXPECT_EQ(instances[1].currentFolder, instances[0].currentFolder);
    Lines restarted = arguments;
    restarted.emplace_back(platform::kRestartedForRightsArgument);
    EXPECT_EQ(instances[1].arguments, restarted);
}

} // namespace
