// A save killed at a random moment (SIGKILL, as a crash or a power cut would stop it) must leave
// its files, once the next start has put back what was cut short, all old or all new byte for
// byte: whether they are replaced by a rename or, with a second name, written in place. The save
// runs in a child process of this test: dbsetup has no way to save without a user, so the child
// builds the form, fills it, clicks OK and has its boxes answered, with the real file system
// underneath.

#include "Cp1250.h"
#include "FileSystem.h"
#include "FormFont.h"
#include "ForwardingFileSystem.h"
#include "IniFile.h"
#include "ModalDriver.h"
#include "PasswordFileFormat.h"
#include "ProgramIniFixture.h"
#include "Recovery.h"
#include "SaveLock.h"
#include "TForm1.h"
#include "TSpinEdit.h"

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
// when the save touches its first file; after the last write it can tell how long the writes
// took.
class SignallingFileSystem final : public ForwardingFileSystem
{
public:
    explicit SignallingFileSystem(int pipe) : pipe_(pipe) {}

    // From the first file operation to the first write of a file's content, and to the last one.
    Clock::duration TimeToFirstWrite() const { return firstWrite_ - start_; }
    Clock::duration WritingTime() const { return lastWrite_ - start_; }

    base::Result<std::unique_ptr<platform::OpenFile>>
    Open(const fs::path& path, platform::Access access, platform::Links links) override
    {
        Started();
        return Timed<TimedFile>(platform::SystemFiles().Open(path, access, links));
    }

    base::Result<std::unique_ptr<platform::PendingFile>>
    CreateReplacement(const fs::path& target, platform::OpenFile* like) override
    {
        Started();
        platform::OpenFile* inner = like ? static_cast<TimedFile*>(like)->inner.get() : nullptr;
        return Timed<TimedReplacement>(platform::SystemFiles().CreateReplacement(target, inner));
    }

    base::Result<std::unique_ptr<platform::OpenFile>> CreateNew(const fs::path& path,
                                                                std::string_view content) override
    {
        return Timed<TimedFile>(platform::SystemFiles().CreateNew(path, content));
    }

private:
    struct TimedFile final : platform::OpenFile
    {
        TimedFile(SignallingFileSystem& timer, std::unique_ptr<platform::OpenFile> file)
            : owner(timer), inner(std::move(file))
        {
        }
        base::Result<platform::FileInfo> Info() override { return inner->Info(); }
        base::Result<std::string> ReadAll(std::uint64_t limit) override
        {
            return inner->ReadAll(limit);
        }
        base::Result<> Reserve(std::uint64_t size) override { return inner->Reserve(size); }
        base::Result<> Overwrite(std::string_view content) override
        {
            owner.Writing();
            base::Result<> written = inner->Overwrite(content);
            owner.lastWrite_ = Clock::now();
            return written;
        }
        base::Result<> TryLockByte(std::uint64_t offset) override
        {
            return inner->TryLockByte(offset);
        }
        base::Result<> Close() override { return inner->Close(); }

        SignallingFileSystem& owner;
        std::unique_ptr<platform::OpenFile> inner;
    };

    struct TimedReplacement final : platform::PendingFile
    {
        TimedReplacement(SignallingFileSystem& timer, std::unique_ptr<platform::PendingFile> file)
            : owner(timer), inner(std::move(file))
        {
        }
        base::Result<> Write(std::string_view content) override
        {
            owner.Writing();
            return inner->Write(content);
        }
        base::Result<> Commit() override
        {
            base::Result<> committed = inner->Commit();
            owner.lastWrite_ = Clock::now();
            return committed;
        }

        SignallingFileSystem& owner;
        std::unique_ptr<platform::PendingFile> inner;
    };

    template <class Wrapper, class Inner>
    base::Result<std::unique_ptr<Inner>> Timed(base::Result<std::unique_ptr<Inner>> inner)
    {
        if (!inner)
            return inner;
        return std::unique_ptr<Inner>(std::make_unique<Wrapper>(*this, std::move(*inner)));
    }

    void Writing()
    {
        if (firstWrite_ == Clock::time_point())
            firstWrite_ = Clock::now();
    }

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
    Clock::time_point firstWrite_;
    Clock::time_point lastWrite_;
};

// The child: saves kNew over the files and writes when its writes began and ended, in microseconds,
// into the pipe after the start signal. Never returns.
[[noreturn]] void SaveInChild(int pipe)
{
    // A box nobody answers (the files not this user's to change, say) ends the child, not the run.
    ::alarm(120);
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
    // After a killed save its lock file is taken over, which a Warning tells before the success.
    driver.Click(QStringLiteral("&Ano"));
    driver.Click(QStringLiteral("&OK"));
    driver.Click(QStringLiteral("&OK"));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    const QList<ModalDriver::Box>& boxes = driver.Boxes();
    const bool answered =
        boxes.size() >= 2 && boxes.size() <= 3 && boxes.back().title == QStringLiteral("Informace");
    const auto micros = [](Clock::duration time) {
        return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(time).count());
    };
    const std::string times = micros(files.TimeToFirstWrite()) + " " + micros(files.WritingTime());
    [[maybe_unused]] const ssize_t written = ::write(pipe, times.data(), times.size());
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
        return {platform::SystemPath(files.ProgramIniPath()), files.Folder().Path() / "DB.ini",
                files.Folder().Path() / "DB.dat"};
    }
    static fs::path SecondName(const fs::path& file) { return file.string() + ".link"; }

    // What a killed save left behind: in the data folder anything but its files, in the
    // program's folder (the test's build folder) anything named after the program INI file but
    // that file itself (and its second name), and any journal.
    std::vector<fs::path> Leftovers() const
    {
        const fs::path programIni = platform::SystemPath(files.ProgramIniPath());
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
        for (const auto& entry : fs::directory_iterator(programIni.parent_path())) {
            const std::string name = entry.path().filename().string();
            if ((name.find(programIni.filename().string()) != std::string::npos ||
                 name.starts_with(".dbsetup-")) &&
                unexpected(entry.path()))
                leftovers.push_back(entry.path());
        }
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
    const std::size_t space = output.find(' ');
    const auto firstWrite = std::chrono::microseconds(std::stoll(output.substr(0, space)));
    const auto writingTime = std::chrono::microseconds(std::stoll(output.substr(space + 1)));

    std::mt19937 random(std::random_device{}());
    // Slightly past the end of the writes, so that some kills find the save done.
    // Around the writes themselves (the checks and reads before them take most of the time), and
    // slightly past their end, so that some kills find the save done.
    std::uniform_int_distribution<long long> delay(firstWrite.count() * 9 / 10,
                                                   writingTime.count() * 11 / 10);
    int midSave = 0;
    int putBack = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        PrepareFiles();
        const Child child = StartSave();
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child.pid, SIGKILL);
        Finish(child);
        // Whether the kill came between the first file's write and the last one's.
        const Contents killed = Read();
        int changedByTheKilled = 0;
        for (std::size_t file = 0; file < killed.size(); ++file)
            changedByTheKilled += killed[file] != old[file];
        midSave += changedByTheKilled > 0 && killed != fresh;
        // The next start puts back a save that was cut short, before reading anything.
        putBack += !storage::SettleInterruptedSaves().putBack.empty();
        const Contents after = Read();
        EXPECT_TRUE(after == old || after == fresh) << "after kill " << kill;
        // The new content has no name until it takes the file's place; only a kill between
        // naming it and renaming it, a moment's work, can leave it behind, and the next save of
        // that file removes it.
        // The lock file of a killed save stays until the next save takes it over.
        if (InPlace()) {
            std::vector<fs::path> leftovers = Leftovers();
            std::erase_if(leftovers, [](const fs::path& path) {
                return path.filename() == storage::kLockFileName;
            });
            EXPECT_EQ(leftovers, std::vector<fs::path>{}) << "after kill " << kill;
        }
        if (HasFailure())
            FAIL() << "after kill " << kill;
    }
    std::printf("%s: writes took %lld us; %d of %d kills came during the writes; %d starts put "
                "files back\n",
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
