// The whole save (OK, Yes, then whatever boxes follow) with one file operation failing, for
// every operation the save performs in turn. The checks come first, before the confirmation and
// again under the save lock: a failure there writes nothing, tells why, and leaves the dialog
// open. A failure among the writes puts back what was written before it: every file is exactly
// as it was, with no temporary file or journal behind; the user is told about the right file,
// and the companion is started all the same.

#include "Cp1250.h"
#include "FaultyFileSystem.h"
#include "FormFont.h"
#include "ModalDriver.h"
#include "OperationLog.h"
#include "PasswordFile.h"
#include "PasswordFileFormat.h"
#include "ProgramIniFixture.h"
#include "SaveMessages.h"
#include "SettingsSave.h"
#include "TForm1.h"
#include "TSpinEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;

namespace {

using namespace SaveMessages;

// Bin is there already and Sekce is not, so the save both rewrites the program INI file and
// leaves some of its keys alone (a write of an unchanged value replaces nothing).
const std::string kProgramKeys = "Bin=1\r\n";
const std::string kDatabaseIni = "[Databáze]\r\n"
                                 "Host=old-host\r\n"
                                 "User=old-user\r\n"
                                 "Database=old\r\n"
                                 "MaxSegmentSQL=100000\r\n"
                                 "\r\n"
                                 "[Other]\r\n"
                                 "X=1\r\n"_cp1250;
constexpr std::int32_t kKey = -7777;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WaitForFile(const fs::path& path)
{
    // Generous for a loaded machine under the sanitizers; only a failure waits this long.
    QDeadlineTimer deadline(60000);
    while (!fs::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace

class SaveFaultsTest : public QObject
{
    Q_OBJECT

    struct Run
    {
        Seen boxes;
        int counted = 0;
        std::vector<OperationLog::Operation> operations;
        std::vector<OperationLog::Commit> commits;
        bool closed = false;
        bool stopped = false; // by an exception the save let escape
    };

    ProgramIniFixture files;
    std::string oldProgramIni;
    // The counted operations of the checks before the confirmation, and of those under the lock.
    int checkOperations = 0;
    int lockedCheckOperations = 0;
    TempFolder records;
    int runs = 0;

    std::string ProgramIni() const { return files.ProgramIniPath(); }
    std::string DatabaseIni() const { return files.Folder().File("DB.ini"); }
    std::string PasswordFile() const { return files.Folder().File("DB.dat"); }
    std::vector<std::string> SettingsFiles() const
    {
        return {ProgramIni(), DatabaseIni(), PasswordFile()};
    }
    static std::string SecondName(const std::string& file) { return file + ".link"; }
    // The settings name files in code page 1250; the test reaches them by the system's names.
    static fs::path Native(const std::string& file) { return platform::SystemPath(file); }

    // With linked, each file gets a second name, so that every write goes in place.
    void PrepareFiles(bool linked)
    {
        for (const std::string& file : SettingsFiles())
            fs::remove(Native(SecondName(file)));
        files.WriteProgramIni(kProgramKeys);
        oldProgramIni = files.Snapshot().at(ProgramIni());
        files.Folder().Write("DB.ini", kDatabaseIni);
        files.Folder().Write("DB.dat", PasswordFileFormat::Encode(kKey, "old-secret"));
        if (linked)
            for (const std::string& file : SettingsFiles())
                fs::create_hard_link(Native(file), Native(SecondName(file)));
    }

    // Loads the form from the prepared files, types new values and saves with the at-th file
    // operation of the save failing (none for 0).
    Run Save(int at, int error, bool linked, const fs::path& record)
    {
        PrepareFiles(linked);
        Run run;
        {
            const std::string companion = '"' + platform::PathText(DBSETUP_COMPANION) + "\" \"" +
                                          platform::PathText(record) + '"';
            TForm1 form(std::vector<std::string>{companion});
            QSignalSpy finished(&form, &QDialog::finished);
            form.Edit1->setText(QStringLiteral("new-host"));
            form.Edit2->setText(QStringLiteral("nový"));
            form.Edit3->setText(QStringLiteral("heslo"));
            form.Edit4->setText(QStringLiteral("new"));
            form.SpinEdit2->setValue(300000);
            form.show();
            if (!QTest::qWaitForWindowActive(&form))
                qFatal("the form did not become active");

            if (checkOperations == 0)
                CountTheChecks(form);
            FaultyFileSystem faulty(at, error);
            OperationLog log(faulty);
            const platform::ScopedFileSystem scope(log);
            // Return answers every box: "Ano" has the focus in the confirmation, "OK" elsewhere.
            ModalDriver driver;
            for (int box = 0; box < 4; ++box)
                driver.PressKey(Qt::Key_Return);
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);

            run.boxes = SeenBoxes(driver);
            run.counted = faulty.Counted();
            run.operations = log.Operations();
            run.commits = log.Commits();
            run.closed = finished.count() == 1;
            run.stopped = form.SaveException() != nullptr;
            form.close();
        }
        return run;
    }

    // How many counted operations the checks of a save take: before the confirmation on what the
    // start read, and under the save lock, where the files are read again first.
    void CountTheChecks(const TForm1& form)
    {
        TFieldTexts fields = form.Settings().Values;
        const auto count = [](auto check) {
            FaultyFileSystem counting;
            const platform::ScopedFileSystem scope(counting);
            check();
            return counting.Counted();
        };
        checkOperations =
            count([&] { static_cast<void>(Settings::CheckSave(form.Settings(), fields)); });
        lockedCheckOperations =
            count([&] { static_cast<void>(Settings::PlanSaveNow(form.Settings(), fields)); });
    }

    // The settings file the operation was on, as the settings name it.
    std::string SettingsFile(const fs::path& operated) const
    {
        for (const std::string& file : SettingsFiles())
            if (fs::weakly_canonical(Native(file)) == fs::weakly_canonical(operated))
                return file;
        return platform::PathText(operated);
    }

    // What the user must see when a check fails at the operation: why nothing was saved.
    QString Refusal(const OperationLog::Operation& operation, int error) const
    {
        const QString path = SaveMessages::FromCore(SettingsFile(operation.path));
        const QString number = NumberBox(error).second;
        const QString reason =
            operation.kind == OperationLog::Kind::Open && operation.forWriting
                ? "Do souboru \"" + path + "\" nelze zapisovat (chyba " + number + ")."
                : "Soubor \"" + path + "\" nelze přečíst (chyba " + number + ").";
        return QStringLiteral("Provedené změny nelze uložit, nic nebylo zapsáno.\r\r") + reason;
    }

    // The number box that follows a failure: the system's error number, 0 for any other error.
    static QPair<QString, QString> NumberBox(int error)
    {
        return {QStringLiteral("Chyba"),
                QString::number(error == FaultyFileSystem::kThrowBadAlloc ? 0 : error)};
    }

    // What the user must see when the at-th operation, on the file failing, fails.
    Seen ExpectedBoxes(const std::string& failing, int error) const
    {
        Seen boxes{{QStringLiteral("Varování"), kConfirmation}};
        if (failing == PasswordFile()) {
            boxes.append(NumberBox(error));
            boxes.append({QStringLiteral("Chyba"), WriteFailure(failing)});
        } else {
            boxes.append({QStringLiteral("Chyba"), WriteFailure(failing)});
            boxes.append(NumberBox(error));
        }
        return boxes;
    }

    // What each file held before the save: what every failed save leaves.
    std::map<std::string, std::string> OldFiles() const
    {
        return {{ProgramIni(), oldProgramIni},
                {DatabaseIni(), kDatabaseIni},
                {PasswordFile(), PasswordFileFormat::Encode(kKey, "old-secret")}};
    }

    // What each file holds after the save without failures.
    static std::map<std::string, std::string> NewFiles(const SaveFaultsTest& test, const Run& clean)
    {
        std::map<std::string, std::string> files = test.OldFiles();
        for (const OperationLog::Commit& commit : clean.commits)
            files[test.SettingsFile(commit.path)] = commit.content;
        return files;
    }

    void CheckFilesAndFolders(std::map<std::string, std::string> expected, bool linked)
    {
        if (linked) {
            // Written in place: each second name shows what the file holds.
            QCOMPARE(files.Snapshot().at(ProgramIni()), ReadAll(Native(SecondName(ProgramIni()))));
            for (const std::string& file : {DatabaseIni(), PasswordFile()})
                expected[SecondName(file)] = expected.at(file);
        }
        const auto snapshot = files.Snapshot();
        for (const auto& [path, content] : expected)
            QVERIFY2(snapshot.at(path) == content, path.c_str());
        QCOMPARE(snapshot.size(), expected.size());
        // The program INI file's folder holds the test program: look for our temporary names.
        const fs::path programIni = Native(ProgramIni());
        for (const auto& entry : fs::directory_iterator(programIni.parent_path()))
            QVERIFY2(!entry.path().filename().string().starts_with(".dbsetup-"),
                     entry.path().c_str());
        // No journal stays: every save ended, or was put back.
        const char* state = std::getenv("XDG_STATE_HOME");
        QVERIFY(state);
        std::error_code none;
        for (const auto& entry : fs::directory_iterator(fs::path(state) / "dbsetup/journal", none))
            QVERIFY2(false, entry.path().c_str());
    }

private slots:
    void initTestCase() { MessagesCZ::InstallFormFontSubstitutes(); }

    void cleanup()
    {
        fs::remove(Native(SecondName(ProgramIni())));
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void everyFailingOperation_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("linked");
        QTest::newRow("the system refuses") << EIO << false;
        QTest::newRow("out of memory") << FaultyFileSystem::kThrowBadAlloc << false;
        QTest::newRow("the system refuses, files written in place") << EIO << true;
    }

    void everyFailingOperation()
    {
        QFETCH(int, error);
        QFETCH(bool, linked);
        const fs::path cleanRecord = records.Path() / std::to_string(++runs);
        const Run clean = Save(0, error, linked, cleanRecord);
        QCOMPARE(clean.boxes, (Seen{{QStringLiteral("Varování"), kConfirmation},
                                    {QStringLiteral("Informace"), kSuccess}}));
        QVERIFY(WaitForFile(cleanRecord));
        const std::size_t operations = clean.operations.size();
        const auto before = static_cast<std::size_t>(checkOperations);
        const auto checks = before + static_cast<std::size_t>(lockedCheckOperations);
        qInfo("%zu file operations in a save, %zu of them checks", operations, checks);
        QCOMPARE(static_cast<std::size_t>(clean.counted), operations);
        const std::map<std::string, std::string> saved = NewFiles(*this, clean);

        for (std::size_t at = 1;; ++at) {
            const fs::path record = records.Path() / std::to_string(++runs);
            const Run run = Save(static_cast<int>(at), error, linked, record);
            const QByteArray where = "operation " + QByteArray::number(static_cast<qulonglong>(at));
            if (error == FaultyFileSystem::kThrowBadAlloc && at <= operations) {
                // Out of memory ends the program: the dialog closes with what stopped it, what was
                // written is put back and the companion is not started.
                const Seen expected =
                    at <= before ? Seen{} : Seen{{QStringLiteral("Varování"), kConfirmation}};
                QVERIFY2(run.boxes == expected, where.constData());
                QVERIFY2(run.closed && run.stopped, where.constData());
                CheckFilesAndFolders(OldFiles(), linked);
                QVERIFY2(!fs::exists(record), where.constData());
                if (QTest::currentTestFailed())
                    QFAIL(where.constData());
                continue;
            }
            if (at <= checks) {
                // A check failed: nothing written, the dialog still open, no companion.
                const OperationLog::Operation& failing = clean.operations.at(at - 1);
                Seen expected{{QStringLiteral("Chyba"), Refusal(failing, error)}};
                if (at > before)
                    expected.prepend({QStringLiteral("Varování"), kConfirmation});
                QVERIFY2(run.boxes == expected, where.constData());
                QVERIFY2(!run.closed, where.constData());
                CheckFilesAndFolders(OldFiles(), linked);
                QVERIFY2(!fs::exists(record), where.constData());
                if (QTest::currentTestFailed())
                    QFAIL(where.constData());
                continue;
            }
            QVERIFY2(WaitForFile(record),
                     ("the companion was not started after " + where).constData());
            if (static_cast<std::size_t>(run.counted) < at) {
                // Nothing failed: the whole save went through.
                QCOMPARE(at, operations + 1);
                QCOMPARE(run.boxes, clean.boxes);
                CheckFilesAndFolders(saved, linked);
                break;
            }
            // A write failed: every file is as before the save.
            const std::string failing = SettingsFile(clean.operations.at(at - 1).path);
            const QByteArray context = where + " failing on " + QByteArray::fromStdString(failing);
            QVERIFY2(run.boxes == ExpectedBoxes(failing, error), context.constData());
            CheckFilesAndFolders(OldFiles(), linked);
            if (QTest::currentTestFailed())
                QFAIL(context.constData());
        }
    }
};

QTEST_MAIN(SaveFaultsTest)
#include "SaveFaultsTest.moc"
