#include "CommonUtils.h"
#include "Cp1250.h"
#include "FileLock.h"
#include "FormFont.h"
#include "ModalDriver.h"
#include "PasswordFile.h"
#include "PasswordFileFormat.h"
#include "Platform.h"
#include "ProgramIniFixture.h"
#include "SaveLock.h"
#include "SaveMessages.h"
#include "SettingsLocation.h"
#include "TForm1.h"
#include "TSpinEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace SaveMessages;

const std::string kComputerKey = "Jméno počítače v hlavičce"_cp1250;
const std::string kStoredDatabaseIni = "; database of the companion\r\n"
                                       "[Databáze]\r\n"
                                       "Host=old-host\r\n"
                                       "User=old-user\r\n"
                                       "Database=old\r\n"
                                       "MaxSegmentSQL=100000\r\n"
                                       "MinZip=200000\r\n"
                                       "\r\n"
                                       "[Other]\r\n"
                                       "Host=untouched\r\n"_cp1250;
constexpr std::int32_t kStoredKey = -7777;

const QString kBusy = QStringLiteral("Provedené změny se nepodařilo zapsat...\r\rSoubory nastavení "
                                     "právě zapisuje jiný program. Zkuste to prosím znovu.");

// Another dbsetup saving: holds the save lock for a while from another thread, and notes whether
// any file changed meanwhile.
class OtherSaver
{
public:
    using Snapshot = std::map<std::string, std::string>;

    OtherSaver(std::function<Snapshot()> snapshot, std::chrono::milliseconds holding)
    {
        std::atomic<bool> holding_ = false;
        thread_ = std::thread([this, snapshot, holding, &holding_] {
            std::unique_ptr<platform::FileLock> lock;
            if (platform::TryLockFile(platform::ExecutablePath(), lock))
                return;
            const Snapshot before = snapshot();
            holding_ = true;
            std::this_thread::sleep_for(holding);
            unchangedWhileHeld_ = snapshot() == before;
        });
        while (!holding_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Waits for the other save to end; true when no file changed while it held the lock.
    bool Finish()
    {
        thread_.join();
        return unchangedWhileHeld_;
    }

private:
    std::thread thread_;
    bool unchangedWhileHeld_ = false;
};

} // namespace

class TForm1SaveTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramIniFixture> files;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QSignalSpy> finished;

    // A program INI with the limits on, a database INI and a password file with a known key.
    void PrepareFiles(const std::string& programKeys = "Bin=1\r\n")
    {
        files = std::make_unique<ProgramIniFixture>();
        files->WriteProgramIni(programKeys);
        files->Folder().Write("DB.ini", kStoredDatabaseIni);
        files->Folder().Write("DB.dat", PasswordFileFormat::Encode(kStoredKey, "old-secret"));
    }

    void OpenForm(const std::vector<std::string>& arguments = {})
    {
        form = std::make_unique<TForm1>(arguments);
        finished = std::make_unique<QSignalSpy>(form.get(), &QDialog::finished);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // QTest types Latin-1 only; Czech letters arrive as key events carrying their text.
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(edit, &press);
        }
        QCOMPARE(edit->text(), text);
    }

    void PressOk() { QTest::mouseClick(form->BitBtn1, Qt::LeftButton); }

    // Presses OK, answers the confirmation with Ano and each box after it with OK.
    void SaveAcknowledging(ModalDriver& driver, int boxesAfterConfirmation)
    {
        driver.Click(QStringLiteral("&Ano"));
        for (int box = 0; box < boxesAfterConfirmation; ++box)
            driver.Click(QStringLiteral("&OK"));
        PressOk();
    }

private slots:
    void initTestCase() { MessagesCZ::InstallFormFontSubstitutes(); }

    void cleanup()
    {
        form.reset();
        finished.reset();
        files.reset();
        SettingsLocation = {};
        PasswordKey = 0;
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void fullSaveWritesEveryKeyAndReportsSuccess()
    {
        PrepareFiles();
        OpenForm();
        Type(form->Edit1, QStringLiteral("db.firma.cz"));
        Type(form->Edit2, QStringLiteral("účetní"));
        Type(form->Edit3, QStringLiteral("nové heslo"));
        Type(form->Edit4, QStringLiteral("firma"));
        form->SpinEdit1->setValue(300000);
        form->SpinEdit2->setValue(400000);

        ModalDriver driver;
        driver.PressKey(Qt::Key_Return); // the focus is on "&Ano"
        driver.PressKey(Qt::Key_Return);
        PressOk();

        QCOMPARE(SeenBoxes(driver), (Seen{{"Varování", kConfirmation}, {"Informace", kSuccess}}));
        QCOMPARE(driver.Boxes().front().buttons, (QStringList{"&Ano", "&Ne"}));
        QCOMPARE(finished->count(), 1);
        QCOMPARE(files->Snapshot().at(files->ProgramIniPath()),
                 "[Ini]\r\nAdresa=" + files->Folder().File("DB.ini") +
                     "\r\nPassw=" + files->Folder().File("DB.dat") +
                     "\r\nBin=1\r\nSekce=Databáze\r\n"_cp1250 + kComputerKey + "=0\r\n");
        QCOMPARE(files->Folder().Read("DB.ini"), std::string("; database of the companion\r\n"
                                                             "[Databáze]\r\n"
                                                             "Host=db.firma.cz\r\n"
                                                             "User=účetní\r\n"
                                                             "Database=firma\r\n"
                                                             "MaxSegmentSQL=300000\r\n"
                                                             "MinZip=400000\r\n"
                                                             "\r\n"
                                                             "[Other]\r\n"
                                                             "Host=untouched\r\n"_cp1250));
        QCOMPARE(files->Folder().Read("DB.dat"),
                 PasswordFileFormat::Encode(kStoredKey, "nové heslo"_cp1250));
    }

    // The password box holds characters, not the file's bytes, and at most its maxLength() of
    // them: only an untouched password written back as it was read keeps every byte.
    void untouchedPasswordIsWrittenBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("password");
        QByteArray everyByte;
        for (int byte = 1; byte < 256; ++byte)
            everyByte += static_cast<char>(byte);
        QTest::newRow("every byte value") << everyByte;
        QTest::newRow("longer than the box holds") << QByteArray(40000, 'x');
    }

    void untouchedPasswordIsWrittenBackByteForByte()
    {
        QFETCH(QByteArray, password);
        const std::string stored = password.toStdString();
        PrepareFiles();
        files->Folder().Write("DB.dat", PasswordFileFormat::Encode(kStoredKey, stored));
        OpenForm();
        QCOMPARE(form->Edit3->text().size(),
                 std::min<qsizetype>(password.size(), form->Edit3->maxLength()));

        ModalDriver driver;
        SaveAcknowledging(driver, 1);
        QCOMPARE(SeenBoxes(driver).size(), 2);
        QCOMPARE(files->Folder().Read("DB.dat"), PasswordFileFormat::Encode(kStoredKey, stored));
    }

    void nothingIsWrittenUntilConfirmed_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("answer"); // 0: Esc, 1: "&Ne", 2: close box, -1: no confirmation
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << ""
                                    << "h" << -1 << kBlankName;
        QTest::newRow("three blanks as the name") << "   "
                                                  << "h" << -1 << kBlankName;
        QTest::newRow("confirmation answered No") << "firma"
                                                  << "h" << 1 << kConfirmation;
        QTest::newRow("confirmation answered Esc") << "firma"
                                                   << "h" << 0 << kConfirmation;
        QTest::newRow("confirmation closed") << "firma"
                                             << "h" << 2 << kConfirmation;
        QTest::newRow("host the code page cannot hold")
            << "firma"
            << "数据库" << -1 << QStringLiteral("Pole „Host“ obsahuje znaky, které nelze uložit.");
        QTest::newRow("host with a line break")
            << "firma"
            << "a\nb" << -1 << QStringLiteral("Pole „Host“ obsahuje znaky, které nelze uložit.");
        // A read returns 2047 bytes of a value: the companion would not read what was saved.
        QTest::newRow("host longer than a read returns")
            << "firma" << QString(10009, QLatin1Char('h')) << -1
            << QStringLiteral("Pole „Host“ je příliš dlouhé: uložit lze nejvýše 2047 znaků.");
    }

    void nothingIsWrittenUntilConfirmed()
    {
        QFETCH(QString, database);
        QFETCH(QString, host);
        QFETCH(int, answer);
        QFETCH(QString, message);
        PrepareFiles();
        const auto before = files->Snapshot();
        OpenForm();
        if (host.contains(QLatin1Char('\n')) || host.size() > 100)
            form->Edit1->setText(host); // as a paste or another program could put it there
        else
            Type(form->Edit1, host);
        Type(form->Edit4, database);

        ModalDriver driver;
        if (answer == -1)
            driver.PressKey(Qt::Key_Return);
        else if (answer == 0)
            driver.PressKey(Qt::Key_Escape);
        else if (answer == 1)
            driver.Click(QStringLiteral("&Ne"));
        else
            driver.Close();
        PressOk();

        QCOMPARE(SeenBoxes(driver).size(), 1);
        QCOMPARE(SeenBoxes(driver).front().second, message);
        QCOMPARE(files->Snapshot(), before);
        QVERIFY(form->isVisible());
        QCOMPARE(finished->count(), 0);
        QCOMPARE(form->Edit4->text(), database);
    }

    void nameIsWrittenWithItsBlanksAndAnEmptiedLimitAsItsMinimum()
    {
        PrepareFiles();
        OpenForm();
        Type(form->Edit4, QStringLiteral("  firma  "));
        form->SpinEdit1->setFocus();
        QTest::keyClick(form->SpinEdit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form->SpinEdit1, Qt::Key_Delete);
        QCOMPARE(form->SpinEdit1->text(), QString());

        ModalDriver driver;
        SaveAcknowledging(driver, 1);
        QCOMPARE(SeenBoxes(driver).back().second, kSuccess);
        const std::string database = files->Folder().Read("DB.ini");
        QVERIFY(database.find("Database=  firma  \r\n") != std::string::npos);
        QVERIFY(database.find("MaxSegmentSQL=65536\r\n") != std::string::npos);
    }

    // OK by its access key leaves the focus, and the typed text, in the spin edit: the save reads
    // the value from that text as the user sees it.
    void typedLimitIsSavedAsRead_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("digits") << "300000"
                                << "300000";
        QTest::newRow("group separator") << "131,072"
                                         << "131072";
        QTest::newRow("below the minimum") << "99"
                                           << "65536";
        QTest::newRow("above the maximum") << "99999999"
                                           << "16777216";
    }

    void typedLimitIsSavedAsRead()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        PrepareFiles();
        OpenForm();
        form->SpinEdit2->setFocus();
        QTest::keyClick(form->SpinEdit2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form->SpinEdit2, Qt::Key_Delete);
        QTest::keyClicks(form->SpinEdit2, typed);

        ModalDriver driver;
        driver.Click(QStringLiteral("&Ano"));
        driver.Click(QStringLiteral("&OK"));
        QTest::keyClick(form->SpinEdit2, Qt::Key_O, Qt::AltModifier);
        // The access key presses OK with a short animation, so the save comes later.
        QTRY_COMPARE(finished->count(), 1);
        QCOMPARE(SeenBoxes(driver).back().second, kSuccess);
        const std::string database = files->Folder().Read("DB.ini");
        const std::string line = "MinZip=" + written.toStdString() + "\r\n";
        QVERIFY2(database.find(line) != std::string::npos, database.c_str());
    }

    void limitsOffLeaveTheStoredLimits()
    {
        PrepareFiles("Bin=0\r\n");
        OpenForm();
        ModalDriver driver;
        SaveAcknowledging(driver, 1);
        const std::string database = files->Folder().Read("DB.ini");
        QVERIFY(database.find("MaxSegmentSQL=100000\r\nMinZip=200000\r\n") != std::string::npos);
    }

    void readOnlyProgramIniStopsTheSaveBeforeAnyWrite()
    {
        PrepareFiles();
        std::filesystem::permissions(files->ProgramIniPath(),
                                     std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read);
        const auto before = files->Snapshot();
        OpenForm();
        Type(form->Edit1, QStringLiteral("new-host"));
        ModalDriver driver;
        SaveAcknowledging(driver, 2);

        QCOMPARE(SeenBoxes(driver), (Seen{{"Varování", kConfirmation},
                                          {"Chyba", WriteFailure(files->ProgramIniPath())},
                                          {"Chyba", QString::number(EACCES)}}));
        QCOMPARE(files->Snapshot(), before);
        QCOMPARE(finished->count(), 1);
    }

    void readOnlyDatabaseIniStopsBeforeThePasswordFile()
    {
        PrepareFiles();
        files->Folder().MakeReadOnly("DB.ini");
        OpenForm();
        Type(form->Edit3, QStringLiteral("changed"));
        ModalDriver driver;
        SaveAcknowledging(driver, 2);

        const std::string dbPath = files->Folder().File("DB.ini");
        QCOMPARE(SeenBoxes(driver), (Seen{{"Varování", kConfirmation},
                                          {"Chyba", WriteFailure(dbPath)},
                                          {"Chyba", QString::number(EACCES)}}));
        QVERIFY(files->Snapshot().at(files->ProgramIniPath()).find(kComputerKey + "=0") !=
                std::string::npos);
        QCOMPARE(files->Folder().Read("DB.ini"), kStoredDatabaseIni);
        QCOMPARE(files->Folder().Read("DB.dat"),
                 PasswordFileFormat::Encode(kStoredKey, "old-secret"));
        QCOMPARE(finished->count(), 1);
    }

    void passwordFileInAMissingFolderIsReportedAndTheRestWritten()
    {
        files = std::make_unique<ProgramIniFixture>();
        // Passw points into a folder that does not exist.
        files->WriteProgramIni("Bin=1\r\n", "missing/DB.dat");
        const std::string passwordPath = files->Folder().File("missing/DB.dat");
        files->Folder().Write("DB.ini", kStoredDatabaseIni);
        OpenForm();
        Type(form->Edit4, QStringLiteral("nová"));
        form->SpinEdit2->setValue(500000);
        ModalDriver driver;
        SaveAcknowledging(driver, 2);

        QCOMPARE(SeenBoxes(driver), (Seen{{"Varování", kConfirmation},
                                          {"Chyba", QString::number(ENOENT)},
                                          {"Chyba", WriteFailure(passwordPath)}}));
        const std::string database = files->Folder().Read("DB.ini");
        QVERIFY(database.find("Database=nová\r\n"_cp1250) != std::string::npos);
        QVERIFY(database.find("MinZip=500000\r\n") != std::string::npos);
        QVERIFY(!files->Folder().Exists("missing"));
        QCOMPARE(finished->count(), 1);
    }

    void storedPasswordFillsThePasswordBox()
    {
        PrepareFiles();
        OpenForm();
        QCOMPARE(form->Edit3->text(), QStringLiteral("old-secret"));
        QCOMPARE(PasswordKey, kStoredKey);
        form->close();
    }

    void emptyPasswordGivesTheDefaultKey_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("header only")
            << QByteArray::fromStdString(PasswordFileFormat::Encode(5, ""));
    }

    void emptyPasswordGivesTheDefaultKey()
    {
        QFETCH(QByteArray, file);
        files = std::make_unique<ProgramIniFixture>();
        files->WriteProgramIni();
        if (!file.isEmpty())
            files->Folder().Write("DB.dat", file.toStdString());
        form = std::make_unique<TForm1>(std::vector<std::string>{});
        QCOMPARE(form->Edit3->text(), QString());
        QCOMPARE(PasswordKey, DefaultPasswordKey);
    }

    void longestValueIsSavedWhole()
    {
        PrepareFiles();
        OpenForm();
        const QString longest(2047, QLatin1Char('h'));
        form->Edit1->setText(longest);
        ModalDriver driver;
        SaveAcknowledging(driver, 1);
        QCOMPARE(SeenBoxes(driver).back().second, kSuccess);
        QVERIFY(files->Folder().Read("DB.ini").find("Host=" + longest.toStdString() + "\r\n") !=
                std::string::npos);
    }

    // The files hold ASCII digits; a locale with digits of its own must change neither what
    // the spin edits show nor what they save.
    void limitsShowAndSaveAsciiDigitsInAnyLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("Arabic, Egypt") << QLocale(QLocale::Arabic, QLocale::Egypt);
        QTest::newRow("Persian, Iran") << QLocale(QLocale::Persian, QLocale::Iran);
    }

    void limitsShowAndSaveAsciiDigitsInAnyLocale()
    {
        QFETCH(QLocale, locale);
        const QLocale previous;
        QLocale::setDefault(locale);
        PrepareFiles();
        OpenForm();
        QLocale::setDefault(previous);
        QCOMPARE(form->SpinEdit1->text(), QStringLiteral("100000"));
        QCOMPARE(form->SpinEdit2->text(), QStringLiteral("200000"));
        form->SpinEdit2->setFocus();
        QTest::keyClick(form->SpinEdit2, Qt::Key_Up);
        QCOMPARE(form->SpinEdit2->text(), QStringLiteral("200001"));

        ModalDriver driver;
        SaveAcknowledging(driver, 1);
        QCOMPARE(SeenBoxes(driver).back().second, kSuccess);
        const std::string database = files->Folder().Read("DB.ini");
        QVERIFY(database.find("MaxSegmentSQL=100000\r\nMinZip=200001\r\n") != std::string::npos);
    }

    // Another dbsetup saving holds the lock: this save waits for it, then writes all its values.
    void aSaveWaitsWhileAnotherSaves()
    {
        PrepareFiles();
        OpenForm();
        Type(form->Edit1, QStringLiteral("after-the-other"));
        ModalDriver driver;
        driver.Click(QStringLiteral("&Ano"));
        driver.Click(QStringLiteral("&OK"));
        OtherSaver other([this] { return files->Snapshot(); }, std::chrono::seconds(1));
        PressOk();
        QVERIFY(other.Finish());
        QCOMPARE(SeenBoxes(driver), (Seen{{"Varování", kConfirmation}, {"Informace", kSuccess}}));
        QVERIFY(files->Folder().Read("DB.ini").find("Host=after-the-other\r\n") !=
                std::string::npos);
    }

    // One that never ends its save makes this one give up after a while: nothing is written,
    // and the dialog stays open for another try.
    void aSaveGivesUpWhenAnotherNeverEnds()
    {
        PrepareFiles();
        const auto before = files->Snapshot();
        OpenForm({"companion-that-must-not-start"});
        Type(form->Edit1, QStringLiteral("new-host"));
        std::unique_ptr<platform::FileLock> other;
        QCOMPARE(platform::TryLockFile(platform::ExecutablePath(), other), std::nullopt);

        ModalDriver driver;
        SaveAcknowledging(driver, 1);
        QCOMPARE(SeenBoxes(driver), (Seen{{"Varování", kConfirmation}, {"Chyba", kBusy}}));
        QCOMPARE(files->Snapshot(), before);
        QVERIFY(form->isVisible());
        QCOMPARE(finished->count(), 0);
        form->close();
    }

    // An exception the save lets escape (running out of memory while it reports a failure, say)
    // must not unwind through Qt's delivery of the click: the dialog closes and keeps it for
    // main() to report, and nothing more is written.
    void anExceptionThatStopsTheSaveClosesTheDialog()
    {
        // Thrown as no part of the save expects, so that it reaches the click's handler.
        struct Stop
        {
        };
        class StoppingFileSystem final : public platform::FileSystem
        {
        public:
            platform::PathKind Probe(const std::string& path) override
            {
                return platform::SystemFiles().Probe(path);
            }
            std::optional<platform::Failure>
            OpenInput(const std::string&, std::unique_ptr<platform::InputFile>&) override
            {
                throw Stop();
            }
            std::optional<platform::Failure>
            OpenReplacement(const std::string&,
                            std::unique_ptr<platform::ReplacementFile>&) override
            {
                throw Stop();
            }
        };
        PrepareFiles();
        const auto before = files->Snapshot();
        OpenForm({"companion-that-must-not-start"});
        Type(form->Edit1, QStringLiteral("new-host"));
        StoppingFileSystem stopping;
        const platform::ScopedFileSystem scoped(stopping);

        ModalDriver driver;
        SaveAcknowledging(driver, 0);
        QCOMPARE(SeenBoxes(driver), (Seen{{"Varování", kConfirmation}}));
        QCOMPARE(finished->count(), 1);
        QVERIFY(form->SaveException());
        QVERIFY_THROWS_EXCEPTION(Stop, std::rethrow_exception(form->SaveException()));
        QCOMPARE(files->Snapshot(), before);
    }

    // A file refused for reading at the start is not written over: the save reports it as it
    // reports a refused write, with the system's number for the refusal.
    void refusedFilesAreNotWrittenOver_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("database INI file") << "DB.ini";
        QTest::newRow("password file") << "DB.dat";
    }

    void refusedFilesAreNotWrittenOver()
    {
        QFETCH(QString, file);
        PrepareFiles();
        const fs::path huge = files->Folder().Path() / file.toStdString();
        fs::resize_file(huge, platform::kMaxSettingsFileSize + 1);
        ModalDriver driver;
        driver.PressKey(Qt::Key_Return); // the box that tells about the file
        OpenForm();
        Type(form->Edit3, QStringLiteral("changed"));
        Type(form->Edit4, QStringLiteral("changed"));
        SaveAcknowledging(driver, 2);

        const std::string path = files->Folder().File(file.toStdString());
        const Seen failure =
            file == "DB.ini"
                ? Seen{{"Chyba", WriteFailure(path)}, {"Chyba", QString::number(EFBIG)}}
                : Seen{{"Chyba", QString::number(EFBIG)}, {"Chyba", WriteFailure(path)}};
        QCOMPARE(SeenBoxes(driver).mid(1), (Seen{{"Varování", kConfirmation}} + failure));
        QCOMPARE(static_cast<std::uint64_t>(fs::file_size(huge)),
                 platform::kMaxSettingsFileSize + 1);
        QCOMPARE(finished->count(), 1);
    }

    void damagedPasswordFileIsReportedBeforeTheDialogOpens()
    {
        PrepareFiles();
        std::string cut = PasswordFileFormat::Encode(kStoredKey, "abc");
        cut.resize(cut.size() - 2); // the third character field is cut short
        files->Folder().Write("DB.dat", cut);

        ModalDriver driver;
        driver.PressKey(Qt::Key_Return);
        form = std::make_unique<TForm1>(std::vector<std::string>{});
        QCOMPARE(SeenBoxes(driver), (Seen{{"Chyba", "100"}}));
        QVERIFY(!form->isVisible());
        QCOMPARE(form->Edit3->text(), QStringLiteral("ab"));
        QCOMPARE(PasswordKey, kStoredKey);
    }
};

QTEST_MAIN(TForm1SaveTest)
#include "TForm1SaveTest.moc"
