// A save killed at a random moment (SIGKILL, as a crash or a power cut would stop it) must leave
// every file, once the next start has undone what was cut short, either old or new byte for
// byte: whether it is replaced by a rename or, with a second name, written in place. The save
// runs in a child process of this test: dbsetup has no way to save without a user, so the child
// builds the form, fills it, clicks OK and has its boxes answered, with the real file system
// underneath.

#include "Cp1250.h"
#include "FormFont.h"
#include "IniFile.h"
#include "ModalDriver.h"
#include "PasswordFileFormat.h"
#include "ProgramIniFixture.h"
#include "SettingsLocation.h"
#include "TForm1.h"
#include "TSpinEdit.h"
#include "WriteJournal.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kKills = 30;
constexpr std::int32_t kKey = 4711;

struct Values
{
    std::string host, user, database, maxSegment, minZip, password;
};
const Values kOld{"old-host", "old-user", "old", "100000", "200000", "old-secret"};
const Values kNew{"new-host", "new-user", "new", "300000", "400000", "new-secret"};

// Other sections around ours, so that each write of the database INI file has a realistic
// amount of bytes to carry over.
std::string DatabaseIni()
{
    std::string content = "[Databáze]\r\nHost="_cp1250 + kOld.host + "\r\nUser=" + kOld.user +
                          "\r\nDatabase=" + kOld.database + "\r\nMaxSegmentSQL=" + kOld.maxSegment +
                          "\r\nMinZip=" + kOld.minZip + "\r\n";
    for (int section = 0; section < 20000; ++section)
        content += "\r\n[Modul " + std::to_string(section) + "]\r\nCesta=C:\\Data\\" +
                   std::to_string(section) + "\r\n";
    return content;
}

// Passes every file operation to the system's file system and tells the parent, through a pipe,
// when the save touches its first file; after the last commit it can tell how long the writes
// took.
class SignallingFileSystem final : public platform::FileSystem
{
public:
    explicit SignallingFileSystem(int pipe) : pipe_(pipe) {}

    Clock::duration WritingTime() const { return lastCommit_ - start_; }

    platform::PathKind Probe(const std::string& path) override
    {
        return platform::SystemFiles().Probe(path);
    }

    platform::Result<std::unique_ptr<platform::InputFile>>
    OpenInput(const std::string& path) override
    {
        Started();
        return platform::SystemFiles().OpenInput(path);
    }

    platform::Result<std::unique_ptr<platform::ReplacementFile>>
    OpenReplacement(const std::string& path) override
    {
        Started();
        platform::Result<std::unique_ptr<platform::ReplacementFile>> inner =
            platform::SystemFiles().OpenReplacement(path);
        if (!inner)
            return inner;
        return std::unique_ptr<platform::ReplacementFile>(
            std::make_unique<TimedReplacement>(*this, std::move(*inner)));
    }

private:
    class TimedReplacement final : public platform::ReplacementFile
    {
    public:
        TimedReplacement(SignallingFileSystem& owner, std::unique_ptr<ReplacementFile> inner)
            : owner_(owner), inner_(std::move(inner))
        {
        }
        platform::Result<> Write(std::span<const std::byte> data) override
        {
            return inner_->Write(data);
        }
        platform::Result<> Commit() override
        {
            platform::Result<> committed = inner_->Commit();
            owner_.lastCommit_ = Clock::now();
            return committed;
        }

    private:
        SignallingFileSystem& owner_;
        std::unique_ptr<ReplacementFile> inner_;
    };

    void Started()
    {
        if (started_)
            return;
        started_ = true;
        start_ = Clock::now();
        [[maybe_unused]] const ssize_t written = ::write(pipe_, "s", 1);
    }

    int pipe_;
    bool started_ = false;
    Clock::time_point start_;
    Clock::time_point lastCommit_;
};

// The child: saves kNew over the files and writes how long its writes took, in microseconds,
// into the pipe after the start signal. Never returns.
[[noreturn]] void SaveInChild(int pipe)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "dbsetup";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    MessagesCZ::InstallFormFontSubstitutes();
    TForm1 form(std::vector<std::string>{});
    form.Edit1->setText(QString::fromStdString(kNew.host));
    form.Edit2->setText(QString::fromStdString(kNew.user));
    form.Edit3->setText(QString::fromStdString(kNew.password));
    form.Edit4->setText(QString::fromStdString(kNew.database));
    form.SpinEdit1->setValue(std::stoi(kNew.maxSegment));
    form.SpinEdit2->setValue(std::stoi(kNew.minZip));
    form.show();
    if (!QTest::qWaitForWindowActive(&form))
        ::_exit(2);

    SignallingFileSystem files(pipe);
    const platform::ScopedFileSystem scope(files);
    ModalDriver driver;
    driver.Click(QStringLiteral("&Ano"));
    driver.Click(QStringLiteral("&OK"));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    const bool answered = driver.Boxes().size() == 2 && driver.Pending() == 0;
    const std::string micros = std::to_string(
        std::chrono::duration_cast<std::chrono::microseconds>(files.WritingTime()).count());
    [[maybe_unused]] const ssize_t written = ::write(pipe, micros.data(), micros.size());
    // Straight out: no destructors, exit handlers or leak checks of the parent's copies.
    ::_exit(answered ? 0 : 1);
}

class SaveKillTest : public ::testing::TestWithParam<bool>
{
protected:
    ProgramIniFixture files;

    bool InPlace() const { return GetParam(); }
    std::vector<fs::path> SettingsFiles() const
    {
        return {files.ProgramIniPath(), files.Folder().Path() / "DB.ini",
                files.Folder().Path() / "DB.dat"};
    }
    static fs::path SecondName(const fs::path& file) { return file.string() + ".link"; }

    // What a killed save left behind: in the data folder anything but its files, in the
    // program's folder (the test's build folder) anything named after the program INI file but
    // that file itself (and its second name), and any journal.
    std::vector<fs::path> Leftovers() const
    {
        const fs::path programIni = files.ProgramIniPath();
        std::vector<fs::path> expected = SettingsFiles();
        for (const fs::path& file : SettingsFiles())
            expected.push_back(SecondName(file));
        std::vector<fs::path> leftovers;
        const auto unexpected = [&](const fs::path& path) {
            return std::find(expected.begin(), expected.end(), path) == expected.end();
        };
        for (const auto& entry : fs::directory_iterator(files.Folder().Path()))
            if (unexpected(entry.path()))
                leftovers.push_back(entry.path());
        for (const auto& entry : fs::directory_iterator(programIni.parent_path()))
            if (entry.path().filename().string().find(programIni.filename().string()) !=
                    std::string::npos &&
                unexpected(entry.path()))
                leftovers.push_back(entry.path());
        std::error_code none;
        for (const auto& entry : fs::recursive_directory_iterator(JournalFolder(), none))
            if (entry.is_regular_file())
                leftovers.push_back(entry.path());
        return leftovers;
    }

    static fs::path JournalFolder()
    {
        return fs::path(std::getenv("XDG_STATE_HOME")) / "dbsetup" / "journal";
    }

    void RemoveLeftovers() const
    {
        for (const fs::path& leftover : Leftovers())
            fs::remove(leftover);
        for (const fs::path& file : SettingsFiles())
            fs::remove(SecondName(file));
    }

    void TearDown() override { RemoveLeftovers(); }

    // With a second name for each file, every write goes in place.
    void PrepareFiles()
    {
        RemoveLeftovers();
        files.WriteProgramIni("Bin=1\r\n");
        files.Folder().Write("DB.ini", DatabaseIni());
        files.Folder().Write("DB.dat", PasswordFileFormat::Encode(kKey, kOld.password));
        if (InPlace())
            for (const fs::path& file : SettingsFiles())
                fs::create_hard_link(file, SecondName(file));
    }

    using Contents = std::vector<std::string>;

    Contents Read() const
    {
        Contents contents;
        for (const fs::path& file : SettingsFiles()) {
            std::ifstream in(file, std::ios::binary);
            contents.emplace_back(std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>());
        }
        return contents;
    }

    struct Child
    {
        pid_t pid;
        int pipe;
    };

    // Starts a child that saves, and returns once it has begun with the files.
    static Child StartSave()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            SaveInChild(fds[1]);
        }
        ::close(fds[1]);
        pollfd ready{fds[0], POLLIN, 0};
        char signal = 0;
        if (::poll(&ready, 1, 60000) != 1 || ::read(fds[0], &signal, 1) != 1)
            ADD_FAILURE() << "the child never began to save";
        return {pid, fds[0]};
    }

    // Waits for the child; its exit status, or -signal when it was killed.
    static int Finish(const Child& child, std::string* output = nullptr)
    {
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        char buffer[64];
        ssize_t count;
        while ((count = ::read(child.pipe, buffer, sizeof buffer)) > 0)
            if (output)
                output->append(buffer, static_cast<std::size_t>(count));
        ::close(child.pipe);
        return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    }
};

TEST_P(SaveKillTest, EveryFileIsOldOrNewAfterTheNextStart)
{
    PrepareFiles();
    const Contents old = Read();
    // One save to the end, for the new contents and for how long the writes take.
    std::string output;
    ASSERT_EQ(Finish(StartSave(), &output), 0) << "the save without a kill failed";
    const Contents fresh = Read();
    for (std::size_t file = 0; file < fresh.size(); ++file)
        ASSERT_NE(fresh[file], old[file]) << SettingsFiles()[file];
    const auto writingTime = std::chrono::microseconds(std::stoll(output));

    std::mt19937 random(std::random_device{}());
    // Slightly past the end of the writes, so that some kills find the save done.
    std::uniform_int_distribution<long long> delay(0, writingTime.count() * 11 / 10);
    int midSave = 0;
    int putBack = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        PrepareFiles();
        const Child child = StartSave();
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child.pid, SIGKILL);
        Finish(child);
        // The next start undoes a write in place that was cut short, before reading anything.
        putBack += !platform::RecoverInterruptedWrites().empty();
        const Contents after = Read();
        int changed = 0;
        for (std::size_t file = 0; file < after.size(); ++file) {
            EXPECT_TRUE(after[file] == old[file] || after[file] == fresh[file])
                << SettingsFiles()[file] << " after kill " << kill;
            changed += after[file] == fresh[file];
        }
        midSave += changed > 0 && changed < static_cast<int>(after.size());
        // The new content has no name until it takes the file's place; only a kill between
        // naming it and renaming it, a moment's work, can leave it behind, and the next save of
        // that file removes it.
        if (InPlace()) {
            EXPECT_EQ(Leftovers(), std::vector<fs::path>{}) << "after kill " << kill;
        }
        if (HasFailure())
            FAIL() << "after kill " << kill;
    }
    std::printf("%s: writes took %lld us; %d of %d kills came between two files' writes; %d "
                "starts put a file back\n",
                InPlace() ? "in place" : "by rename", static_cast<long long>(writingTime.count()),
                midSave, kKills, putBack);

    // Whatever the killed saves left is gone after the next save that goes through.
    ASSERT_EQ(Finish(StartSave()), 0) << "the save after the kills failed";
    EXPECT_EQ(Read(), fresh);
    EXPECT_EQ(Leftovers(), std::vector<fs::path>{});
}

std::string WriteKind(const ::testing::TestParamInfo<bool>& written)
{
    return written.param ? "InPlace" : "ByRename";
}

INSTANTIATE_TEST_SUITE_P(WriteKinds, SaveKillTest, ::testing::Bool(), WriteKind);

} // namespace
