/*
 * Opens the settings dialog on files in a temporary folder, works it by keyboard and mouse, and
 * compares the boxes it showed and the files it left with what is expected. The usual path is to
 * write the files, open the form, change fields, queue the answers to the modal boxes in a
 * ModalDriver and then press OK. The answers come first because the click returns only once the
 * boxes have been dealt with. Other rows put an obstacle in the way, such as a held save lock, a
 * throwing file system, a read-only file or a small file size limit, and check that a refused save
 * changes nothing. The fixture, the form and the spy on its finished signal are shared by the
 * tests and dropped after each one.
 */
#include "CommonUtils.h"
#include "Cp1250.h"
#include "FaultyFileSystem.h"
#include "FileLimits.h"
#include "FileReading.h"
#include "FileSystem.h"
#include "FileTransaction.h"
#include "FormFont.h"
#include "ForwardingFileSystem.h"
#include "ModalDriver.h"
#include "PasswordFile.h"
#include "PasswordFileFormat.h"
#include "Platform.h"
#include "Process.h"
#include "ProgramIniFixture.h"
#include "SaveLock.h"
#include "SaveMessages.h"
#include "SettingsSave.h"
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
#include <future>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace SaveMessages;

const std::string kComputerKey = "Jméno počítače v hlavičce"_cp1250;
// The suffix applies to the whole joined literal, so the section name is in Windows-1250 bytes as
// well. The Host in [Other] and the leading comment line are there to show a save that edits the
// wrong section or rewrites the file instead of changing values in place.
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
// A save has to encode the password under the key it found in the file: tests compare DB.dat with
// Encode(kStoredKey, ...), so a save that picked a new key would fail them even with the right
// password.
constexpr std::int32_t kStoredKey = -7777;

const QString kUnstorableHost = QStringLiteral(
    "Pole \"Host\" obsahuje znaky, které nelze uložit.\rOdstraňte je nebo je nahraďte jinými.");

// What a save that waited in vain for another save of this user, on this computer, is told.
QString BusyStart()
{
    // Stops at the opening bracket, because the text inside the brackets is not fixed here; the
    // test checks the start and the end of the message separately.
    return "Provedené změny se nepodařilo zapsat...\r\rSoubory nastavení právě ukládá uživatel \"" +
           QString::fromStdString(platform::UserName()) + "\"\rna počítači \"" +
           QString::fromStdString(CommonUtils::ComputerName()) + "\" (";
}

// Another dbsetup saving some of the same files: holds the save locks of its files for a while
// from another thread, and notes whether any file changed meanwhile.
class OtherSaver
{
public:
    using Snapshot = std::map<std::string, std::string>;

    // Returns only when the thread has reported whether it got the lock, so a save started
    // afterwards is certain to meet it. The promise is a local captured by reference, which is a
    // second reason to wait for its value before leaving.
    OtherSaver(std::vector<std::string> files, std::function<Snapshot()> snapshot,
               std::chrono::milliseconds holding)
    {
        std::promise<bool> locked;
        std::future<bool> holds = locked.get_future();
        thread_ = std::thread([this, files, snapshot, holding, &locked] {
            // Zero waiting time: if the lock is already taken, the helper reports that through
            // held_ instead of queueing behind the other holder. The lock object lives until the
            // lambda ends, so it covers both snapshots.
            const auto lock = storage::TakeSaveLock(files, std::chrono::milliseconds(0));
            // Reported before the sleep, so that the constructor returns while the lock is still
            // held and the test can press OK meanwhile.
            locked.set_value(lock.has_value());
            if (!lock)
                return;
            const Snapshot before = snapshot();
            std::this_thread::sleep_for(holding);
            // Compared while the lock is still in scope. A snapshot taken after its release could
            // already contain the waiting save's legitimate changes.
            unchangedWhileHeld_ = snapshot() == before;
        });
        held_ = holds.get();
    }

    // Waits for the other save to end; true when it held the lock and no file changed meanwhile.
    bool Finish()
    {
        // The join makes the thread's write to unchangedWhileHeld_ visible here. It has to run
        // once before the object is destroyed, since destroying a std::thread that is still
        // joinable ends the process.
        thread_.join();
        return held_ && unchangedWhileHeld_;
    }

private:
    // Started in the constructor's body, not in its initializer list, so both flags below have
    // their defaults before the thread can write to one of them.
    std::thread thread_;
    // Set by the constructing thread from the promise; the helper thread does not write it.
    bool held_ = false;
    bool unchangedWhileHeld_ = false;
};

} // namespace

// The private slots are the tests. A slot whose name ends in _data fills the table for the slot of
// the same name without that ending, which then runs once for each row and reads its columns with
// QFETCH.
class TForm1SaveTest : public QObject
{
    Q_OBJECT

private:
    // Owns the temporary files. The form works on them, so cleanup() destroys the form first.
    std::unique_ptr<ProgramIniFixture> files;
    std::unique_ptr<TForm1> form;
    // Counts how often the dialog ended: 1 means that OK closed it, 0 that it is still open after
    // a refused or cancelled save.
    std::unique_ptr<QSignalSpy> finished;

    // A program INI with the limits on, a database INI and a password file with a known key.
    void PrepareFiles(const std::string& programKeys = "Bin=1\r\n")
    {
        files = std::make_unique<ProgramIniFixture>();
        files->WriteProgramIni(programKeys);
        files->Folder().Write("DB.ini", kStoredDatabaseIni);
        files->Folder().Write("DB.dat", PasswordFileFormat::Encode(kStoredKey, "old-secret"));
    }

    // Constructing the form already reads the files, so they must be in place, damaged or locked
    // down as the test needs, before this call. The spy is connected before the form is shown, so
    // no finished signal can slip past it.
    void OpenForm(const std::vector<std::string>& arguments = {})
    {
        form = std::make_unique<TForm1>(arguments);
        finished = std::make_unique<QSignalSpy>(form.get(), &QDialog::finished);
        form->show();
        // Focus and access keys work only in an active window, so the tests that type wait for it
        // here.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    // Replaces the whole content as a user would, so that the edit's own key handling takes part.
    // The final comparison fails if the edit rejected or altered a character, which would
    // otherwise look like a fault of the save.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // QTest types Latin-1 only; Czech letters arrive as key events carrying their text.
        for (const QChar character : text) {
            // Key_unknown carries no meaning of its own; the edit inserts the event's text. One
            // event is sent for each UTF-16 unit, which is enough for the letters used here.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(edit, &press);
        }
        QCOMPARE(edit->text(), text);
    }

    // The click is delivered directly, so the call returns after the save has run and its boxes
    // are closed. Answers have to be queued before it, and results can be checked right after it.
    void PressOk() { QTest::mouseClick(form->BitBtn1, Qt::LeftButton); }

    // Presses OK, answers the confirmation with Ano and each box after it with OK.
    void SaveAcknowledging(ModalDriver& driver, int boxesAfterConfirmation)
    {
        // Both kinds of answer are queued in the order in which the boxes appear. A count that is
        // too high or too low shows in the list of seen boxes.
        driver.Click(QStringLiteral("&Ano"));
        for (int box = 0; box < boxesAfterConfirmation; ++box)
            driver.Click(QStringLiteral("&OK"));
        PressOk();
    }

private slots:
    // Runs once, before the first form is made, so that all the forms here are laid out with the
    // substituted fonts.
    void initTestCase() { MessagesCZ::InstallFormFontSubstitutes(); }

    // Qt Test calls this after each test and each data row, also after a failed one, so a form
    // left open by a failed check does not reach the next row.
    void cleanup()
    {
        form.reset();
        finished.reset();
        files.reset();
        // A message box or form that outlived its test would take the focus or the queued answers
        // of the next one, so it is reported here, where it was left.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Each of the six fields gets a value other than the stored one, so a key that the save forgot
    // would still show its old value in the comparison.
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
        // The whole file is compared, not single lines, so a key that was added, lost, doubled or
        // moved also fails the test.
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
        // The password is expected in Windows-1250 bytes and under the key the file already had.
        QCOMPARE(files->Folder().Read("DB.dat"),
                 PasswordFileFormat::Encode(kStoredKey, "nové heslo"_cp1250));
    }

    // Another program (the companion) changes User and the password while the dialog is open; the
    // user changes only Host. The save asks, naming the fields (never the password's value), and
    // keeps or overwrites their values as answered; Storno saves nothing and leaves the dialog
    // open.
    void valuesAnotherProgramChangedAreAskedAbout_data()
    {
        // The user and password columns hold what the files must contain afterwards. For Storno
        // they equal the row for Ano, since the other program's values also remain when nothing is
        // written; only Host tells the two apart.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("kept") << "&Ano"
                              << "novak"
                              << "their-secret";
        QTest::newRow("overwritten") << "&Ne"
                                     << "old-user"
                                     << "old-secret";
        QTest::newRow("not saved") << "&Storno"
                                   << "novak"
                                   << "their-secret";
    }

    void valuesAnotherProgramChangedAreAskedAbout()
    {
        QFETCH(QString, answer);
        QFETCH(QString, user);
        QFETCH(QString, password);
        PrepareFiles();
        OpenForm();
        Type(form->Edit1, QStringLiteral("new-host"));
        // The files are changed only after the form has read them, so the save finds values that
        // differ from those it was opened with. "old-user" is eight characters long, which is the
        // length replaced.
        std::string changed = kStoredDatabaseIni;
        changed.replace(changed.find("old-user"), 8, "novak");
        files->Folder().Write("DB.ini", changed);
        // Encoded under the same key, so the password is the only thing that differs in this file.
        files->Folder().Write("DB.dat", PasswordFileFormat::Encode(kStoredKey, "their-secret"));
        const bool saved = answer != "&Storno";

        ModalDriver driver;
        driver.Click(QStringLiteral("&Ano"));
        driver.Click(answer);
        // The success box appears only after a real save; an answer queued for Storno would wait
        // for a box that never comes.
        if (saved)
            driver.Click(QStringLiteral("&OK"));
        PressOk();
        const Seen seen = SeenBoxes(driver);
        // Confirmation, question and success make three boxes; with Storno the success box is
        // missing and two remain.
        QCOMPARE(seen.size(), saved ? 3 : 2);
        QCOMPARE(seen.at(1),
                 (QPair<QString, QString>(
                     "Potvrzení", "Od otevření dialogu změnil jiný program tato nastavení:\r\r"
                                  "\"User\": nyní \"novak\", v dialogu \"old-user\"\r"
                                  "\"Password\" (heslo se nezobrazuje)\r\r"
                                  "Ponechat hodnoty jiného programu a uložit jen vaše změny "
                                  "(Ano),\rnebo vše přepsat hodnotami z dialogu (Ne)? Storno "
                                  "nic neuloží.")));
        QCOMPARE(driver.Boxes().at(1).buttons, (QStringList{"&Ano", "&Ne", "&Storno"}));
        const std::string database = files->Folder().Read("DB.ini");
        // Host was changed in the dialog only, so it must be in the file whenever something was
        // saved, whichever values were chosen for the other fields.
        QCOMPARE(database.find("Host=new-host") != std::string::npos, saved);
        QVERIFY(database.find("User=" + user.toStdString() + "\r\n") != std::string::npos);
        QCOMPARE(files->Folder().Read("DB.dat"),
                 PasswordFileFormat::Encode(kStoredKey, password.toStdString()));
        QCOMPARE(finished->count(), saved ? 1 : 0);
        if (!saved)
            form->close();
    }

    // The password box holds characters, not the file's bytes, and at most its maxLength() of
    // them: only an untouched password written back as it was read keeps every byte.
    void untouchedPasswordIsWrittenBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("password");
        // Bytes 1 to 255, so 255 characters; the zero byte is not among them.
        QByteArray everyByte;
        for (int byte = 1; byte < 256; ++byte)
            everyByte += static_cast<char>(byte);
        QTest::newRow("every byte value") << everyByte;
        // Has to be longer than the box's maxLength() for the row to test anything; a QLineEdit
        // allows 32767 characters unless told otherwise.
        QTest::newRow("longer than the box holds") << QByteArray(40000, 'x');
    }

    void untouchedPasswordIsWrittenBackByteForByte()
    {
        QFETCH(QByteArray, password);
        const std::string stored = password.toStdString();
        PrepareFiles();
        files->Folder().Write("DB.dat", PasswordFileFormat::Encode(kStoredKey, stored));
        OpenForm();
        // Shows that the box really holds less than the file in the long row. A save that took the
        // password from the box would therefore write a shortened one.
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
        // The rows with -1 expect a refusal in place of the confirmation; that box is then the
        // only one and is dismissed with Enter.
        QTest::addColumn<int>("answer"); // 0: Esc, 1: "&Ne", 2: close box, -1: no confirmation
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << ""
                                    << "h" << -1 << kBlankName;
        // A name made of blanks alone counts as empty, while blanks around a real name are kept,
        // as nameIsWrittenWithItsBlanksAndAnEmptiedLimitAsItsMinimum() checks.
        QTest::newRow("three blanks as the name") << "   "
                                                  << "h" << -1 << kBlankName;
        QTest::newRow("confirmation answered No") << "firma"
                                                  << "h" << 1 << kConfirmation;
        QTest::newRow("confirmation answered Esc") << "firma"
                                                   << "h" << 0 << kConfirmation;
        QTest::newRow("confirmation closed") << "firma"
                                             << "h" << 2 << kConfirmation;
        QTest::newRow("host the code page cannot hold") << "firma"
                                                        << "数据库" << -1 << kUnstorableHost;
        QTest::newRow("name the code page cannot hold at all")
            << "中"
            << "h" << -1
            << QStringLiteral("Pole \"Name\" obsahuje znaky, které nelze uložit.\rOdstraňte je "
                              "nebo je nahraďte jinými.");
        // Written to the file as it is, the value would be split: "Host=a" on one line and a stray
        // "b" on the next.
        QTest::newRow("host with a line break") << "firma"
                                                << "a\nb" << -1 << kUnstorableHost;
        // A read returns 2047 bytes of a value: the companion would not read what was saved.
        QTest::newRow("host longer than a read returns")
            << "firma" << QString(10009, QLatin1Char('h')) << -1
            << QStringLiteral("Pole \"Host\" je příliš dlouhé: uložit lze nejvýše 2047 znaků.");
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
        // These two hosts bypass Type(): a line break is not something the user can type into a
        // one-line edit, and 10009 single key events would only cost time.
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

        // Exactly one box proves two things: a refused value is reported without asking for
        // confirmation first, and a declined confirmation is not followed by another message.
        QCOMPARE(SeenBoxes(driver).size(), 1);
        QCOMPARE(SeenBoxes(driver).front().second, message);
        QCOMPARE(files->Snapshot(), before);
        QVERIFY(form->isVisible());
        QCOMPARE(finished->count(), 0);
        // The refusal must also leave the typed text alone, so that the user can correct it.
        QCOMPARE(form->Edit4->text(), database);
    }

    void nameIsWrittenWithItsBlanksAndAnEmptiedLimitAsItsMinimum()
    {
        PrepareFiles();
        OpenForm();
        Type(form->Edit4, QStringLiteral("  firma  "));
        // Select all and Delete leave the spin edit with no text at all, a state that setValue()
        // cannot produce. The save must then write the minimum, 65536, and not an empty value or
        // the earlier 100000.
        form->SpinEdit1->setFocus();
        QTest::keyClick(form->SpinEdit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form->SpinEdit1, Qt::Key_Delete);
        QCOMPARE(form->SpinEdit1->text(), QString());

        ModalDriver driver;
        SaveAcknowledging(driver, 1);
        QCOMPARE(SeenBoxes(driver).back().second, kSuccess);
        const std::string database = files->Folder().Read("DB.ini");
        // As typed, as the profile functions write it; the companion reads it without them.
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
        // The separator is dropped when the text is read: "131,072" is saved as 131072, which lies
        // within the limits and so is not clamped.
        QTest::newRow("group separator") << "131,072"
                                         << "131072";
        // Values outside the range are moved to its nearest end, 65536 below and 16777216 above,
        // instead of being refused.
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
        // No Enter and no change of focus follows, so nothing has made the spin edit take over the
        // typed text before the save asks for its value.
        QTest::keyClicks(form->SpinEdit2, typed);

        ModalDriver driver;
        driver.Click(QStringLiteral("&Ano"));
        driver.Click(QStringLiteral("&OK"));
        // The key goes to the spin edit, which has the focus, and works as the access key of OK. A
        // mouse click on the button would not test this path.
        QTest::keyClick(form->SpinEdit2, Qt::Key_O, Qt::AltModifier);
        // The access key presses OK with a short animation, so the save comes later.
        QTRY_COMPARE(finished->count(), 1);
        QCOMPARE(SeenBoxes(driver).back().second, kSuccess);
        const std::string database = files->Folder().Read("DB.ini");
        const std::string line = "MinZip=" + written.toStdString() + "\r\n";
        QVERIFY2(database.find(line) != std::string::npos, database.c_str());
    }

    // With Bin=0 the save must leave both limit lines as they were. They are searched for as one
    // string, so they must also still follow each other.
    void limitsOffLeaveTheStoredLimits()
    {
        PrepareFiles("Bin=0\r\n");
        OpenForm();
        ModalDriver driver;
        SaveAcknowledging(driver, 1);
        const std::string database = files->Folder().Read("DB.ini");
        QVERIFY(database.find("MaxSegmentSQL=100000\r\nMinZip=200000\r\n") != std::string::npos);
    }

    void storedPasswordFillsThePasswordBox()
    {
        PrepareFiles();
        OpenForm();
        QCOMPARE(form->Edit3->text(), QStringLiteral("old-secret"));
        QCOMPARE(form->Settings().PasswordKey, kStoredKey);
        form->close();
    }

    void emptyPasswordGivesTheDefaultKey_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::newRow("no file") << QByteArray();
        // The header carries key 5, yet the form must report the default key: a stored key counts
        // only together with a password.
        QTest::newRow("header only")
            << QByteArray::fromStdString(PasswordFileFormat::Encode(5, ""));
    }

    void emptyPasswordGivesTheDefaultKey()
    {
        QFETCH(QByteArray, file);
        // PrepareFiles() is not used because it would write a DB.dat, and the first row needs the
        // file to be missing.
        files = std::make_unique<ProgramIniFixture>();
        files->WriteProgramIni();
        if (!file.isEmpty())
            files->Folder().Write("DB.dat", file.toStdString());
        // The form is never shown here; its constructor alone loads the settings that are checked.
        form = std::make_unique<TForm1>(std::vector<std::string>{});
        QCOMPARE(form->Edit3->text(), QString());
        QCOMPARE(form->Settings().PasswordKey, Settings::DefaultPasswordKey);
    }

    void longestValueIsSavedWhole()
    {
        PrepareFiles();
        OpenForm();
        // 2047 characters is the longest host accepted, the same number that the refusal of a
        // longer one names in nothingIsWrittenUntilConfirmed().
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
        // A default-constructed QLocale is a copy of the current default, so this remembers it for
        // the restoration below.
        const QLocale previous;
        // Widgets take the default locale when they are created, so it has to be set before
        // OpenForm(). It is restored before the first check in this function, as a failed check
        // returns at once and would leave the locale to later tests.
        QLocale::setDefault(locale);
        PrepareFiles();
        OpenForm();
        QLocale::setDefault(previous);
        QCOMPARE(form->SpinEdit1->text(), QStringLiteral("100000"));
        QCOMPARE(form->SpinEdit2->text(), QStringLiteral("200000"));
        form->SpinEdit2->setFocus();
        // A step by key makes the spin edit format a number anew, from 200000 to 200001, which is
        // a different path from showing the loaded value.
        QTest::keyClick(form->SpinEdit2, Qt::Key_Up);
        QCOMPARE(form->SpinEdit2->text(), QStringLiteral("200001"));

        ModalDriver driver;
        SaveAcknowledging(driver, 1);
        QCOMPARE(SeenBoxes(driver).back().second, kSuccess);
        const std::string database = files->Folder().Read("DB.ini");
        QVERIFY(database.find("MaxSegmentSQL=100000\r\nMinZip=200001\r\n") != std::string::npos);
    }

    // Another dbsetup saving holds the lock: this save waits for it, then writes all its values.
    // The other one was started from another folder, with settings of its own that name the same
    // database INI file: it shares only that file with this save.
    void aSaveWaitsWhileAnotherSaves()
    {
        PrepareFiles();
        OpenForm();
        Type(form->Edit1, QStringLiteral("after-the-other"));
        ModalDriver driver;
        driver.Click(QStringLiteral("&Ano"));
        driver.Click(QStringLiteral("&OK"));
        // Made after the answers are queued and just before OK, so that most of its second is
        // spent with this save waiting. It locks DB.ini alone but watches all the files, so the
        // save may not write the others early either.
        OtherSaver other(
            {files->Folder().File("DB.ini")}, [this] { return files->Snapshot(); },
            std::chrono::seconds(1));
        PressOk();
        // True only if the helper had the lock and the snapshots at both ends of its hold were
        // equal, which means that the save wrote nothing while it waited.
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
        OpenForm({"companion-that-must-not-start"});
        Type(form->Edit1, QStringLiteral("new-host"));
        // Held by the test itself until the end of the function, so the wait of the save must run
        // out. It is taken after the form is open, since only the save is to meet it.
        const auto other = storage::TakeSaveLock(
            std::vector<std::string>{files->ProgramIniPath(), files->Folder().File("DB.ini"),
                                     files->Folder().File("DB.dat")});
        QVERIFY(other);
        const auto before = files->Snapshot();

        ModalDriver driver;
        SaveAcknowledging(driver, 1);
        // The confirmation comes first and the error second: the user has already agreed when the
        // save finds that it cannot get the lock.
        const Seen seen = SeenBoxes(driver);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.front(), (QPair<QString, QString>("Varování", kConfirmation)));
        QCOMPARE(seen.back().first, QStringLiteral("Chyba"));
        QVERIFY2(seen.back().second.startsWith(BusyStart()), qPrintable(seen.back().second));
        QVERIFY(seen.back().second.endsWith(
            ").\rPočkejte, až uložení dokončí, a zkuste to prosím znovu."));
        QCOMPARE(files->Snapshot(), before);
        QVERIFY(form->isVisible());
        QCOMPARE(finished->count(), 0);
        form->close();
    }

    // An exception the save lets escape (one no file operation turns into a failure) must not
    // unwind through Qt's delivery of the click: the dialog closes and keeps it for main() to
    // report, and nothing is written.
    void anExceptionThatStopsTheSaveClosesTheDialog()
    {
        // Thrown as no part of the save expects, so that it reaches the click's handler.
        struct Stop
        {
        };
        // Throws from the three calls that open or create a file and forwards the rest. Each of
        // them throws, so the test does not depend on which one the save reaches first.
        class StoppingFileSystem final : public ForwardingFileSystem
        {
        public:
            base::Result<std::unique_ptr<platform::OpenFile>>
            Open(const fs::path&, platform::Access, platform::Links) override
            {
                throw Stop();
            }
            base::Result<std::unique_ptr<platform::PendingFile>>
            CreateReplacement(const fs::path&, platform::OpenFile*) override
            {
                throw Stop();
            }
            base::Result<std::unique_ptr<platform::OpenFile>> CreateNew(const fs::path&,
                                                                        std::string_view) override
            {
                throw Stop();
            }
        };
        PrepareFiles();
        const auto before = files->Snapshot();
        // The form has to read its files before the throwing file system is installed, or the
        // exception would come from opening the dialog instead of from the save.
        OpenForm({"companion-that-must-not-start"});
        Type(form->Edit1, QStringLiteral("new-host"));
        StoppingFileSystem stopping;
        // Declared after the file system it installs, so it is destroyed first and the replacement
        // is withdrawn while that object still exists.
        const platform::ScopedFileSystem scoped(stopping);

        // The checks meet it before the confirmation.
        ModalDriver driver;
        PressOk();
        // No answer was queued and no box may appear: the exception is left for main() to report.
        QCOMPARE(SeenBoxes(driver), Seen{});
        QCOMPARE(finished->count(), 1);
        QVERIFY(form->SaveException());
        // Rethrowing shows that the form kept the original exception with its type, not a copy
        // turned into a message.
        QVERIFY_THROWS_EXCEPTION(Stop, std::rethrow_exception(form->SaveException()));
        QCOMPARE(files->Snapshot(), before);
    }

    // Whatever would refuse a write refuses the save before its first write, before the user is
    // even asked to confirm it: one Error box saying why, nothing written, the dialog open and the
    // companion not started. What was already told when the program started is told again.
    void everyRefusalComesBeforeAnyWrite_data()
    {
        // The text is both the row's description and its instruction: the test body compares it
        // whole or by its prefix, so renaming one here means changing the body too.
        QTest::addColumn<QString>("setUp");
        // The number of boxes shown while the form opens. The refusal after OK adds one, so the
        // test expects this number plus one in all.
        QTest::addColumn<int>("toldAtStart");
        QTest::addColumn<QString>("reason"); // <DB.ini>, <DB.dat>, <program INI> stand in
        const QString readOnly =
            "\" je určen jen pro čtení.\rChcete-li změny uložit, povolte v jeho vlastnostech "
            "zápis.";
        QTest::newRow("read-only program INI file")
            << "read-only dbsetup.ini" << 1 << "Soubor \"<program INI>" + readOnly;
        QTest::newRow("read-only database INI file")
            << "read-only DB.ini" << 1 << "Soubor \"<DB.ini>" + readOnly;
        QTest::newRow("read-only password file")
            << "read-only DB.dat" << 1 << "Soubor \"<DB.dat>" + readOnly;
        QTest::newRow("password file in a missing folder")
            << "Passw=missing/DB.dat" << 0
            << "Složka pro soubor \"<DB.dat>\" neexistuje.\rVytvořte ji, nebo opravte cestu v "
               "klíči \"Passw\" v souboru \"<program INI>\".";
        const QString refusedAtStart = "Soubor \"<DB.ini>\" se při spuštění programu nepodařilo "
                                       "načíst,\ra proto se do něj nic nezapíše.";
        QTest::newRow("a folder where the database INI file should be")
            << "folder DB.ini" << 1 << refusedAtStart;
        QTest::newRow("database INI file a FIFO") << "FIFO DB.ini" << 1 << refusedAtStart;
        QTest::newRow("database INI file too large") << "huge DB.ini" << 1 << refusedAtStart;
        QTest::newRow("database INI file that cannot be read")
            << "I/O error DB.ini" << 1 << refusedAtStart;
        QTest::newRow("password file a FIFO")
            << "FIFO DB.dat" << 1
            << "Soubor \"<DB.dat>\" se při spuštění programu nepodařilo načíst,\ra proto se do "
               "něj nic nezapíše.";
        // Begins with the closing quotation mark, so a row gives only the opening one and the
        // section name as it was read.
        const QString section = "\" nelze zapsat do souboru \"<DB.ini>\" tak,\raby ji bylo "
                                "možné znovu načíst. Opravte klíč \"Sekce\" v souboru "
                                "\"<program INI>\".";
        QTest::newRow("section name with ]") << "Sekce=a]b" << 0 << "Sekci \"a]b" + section;
        // The quotation marks belong to the INI syntax and are taken off when the value is read,
        // so the section name is a single blank. Without them the blank itself would be lost.
        QTest::newRow("blank section name") << "Sekce=\" \"" << 0 << "Sekci \" " + section;
        QTest::newRow("section name ending in a tab")
            << "Sekce=\"X\t\"" << 0 << "Sekci \"X\t" + section;
        QTest::newRow("password file that is the database INI file")
            << "Passw=DB.ini" << 1
            << "Klíče \"Adresa\" a \"Passw\" v souboru \"<program INI>\"\rvedou na jeden a "
               "tentýž soubor \"<DB.ini>\".\rOpravte jeden z nich.";
        QTest::newRow("password file that is the program")
            << "Passw=<program>" << 1
            << "Klíč \"Passw\" v souboru \"<program INI>\"\rvede na program \"<program>\"."
               "\rOpravte tento klíč.";
        QTest::newRow("database INI file that would grow too large")
            << "almost too large DB.ini" << 0
            << "Soubor \"<DB.ini>\" by po uložení byl větší než 64 MB.";
        QTest::newRow("the file size limit")
            << "file size limit" << 0
            << "Soubor \"<program INI>\" by po uložení byl větší,\rnež smí program podle "
               "nastavení systému zapsat.";
    }

    void everyRefusalComesBeforeAnyWrite()
    {
        QFETCH(QString, setUp);
        QFETCH(int, toldAtStart);
        QFETCH(QString, reason);
        files = std::make_unique<ProgramIniFixture>();
        const TempFolder& folder = files->Folder();
        const fs::path path = folder.Path();
        std::string passwordFile = "DB.dat";
        std::string programKeys = "Bin=1\r\n";
        // A text of the form "Sekce=a]b" is itself a line for the program INI file, so it is
        // passed on as it stands. From "Passw=..." only the part after the six characters of the
        // key and equals sign is used.
        if (setUp.startsWith("Sekce="))
            programKeys += setUp.toStdString() + "\r\n";
        if (setUp.startsWith("Passw="))
            passwordFile = setUp.mid(6).toStdString();
        if (passwordFile == "<program>")
            passwordFile = platform::ExecutablePath();
        files->WriteProgramIni(programKeys, passwordFile);
        folder.Write("DB.ini", kStoredDatabaseIni);
        folder.Write("DB.dat", PasswordFileFormat::Encode(kStoredKey, "old-secret"));
        // The path expected in the message: an absolute one, as for the program, stays as it is,
        // and a relative one such as "missing/DB.dat" is taken from the test's folder.
        const std::string passwordPath =
            passwordFile.starts_with('/') ? passwordFile : folder.File(passwordFile);
        // Write permission is taken away only after the files have been written, or the
        // preparation itself would fail.
        if (setUp == "read-only dbsetup.ini")
            fs::permissions(platform::SystemPath(files->ProgramIniPath()),
                            fs::perms::owner_read | fs::perms::group_read);
        if (setUp.startsWith("read-only DB."))
            folder.MakeReadOnly(setUp.mid(10).toStdString());
        if (setUp == "folder DB.ini") {
            fs::remove(path / "DB.ini");
            fs::create_directory(path / "DB.ini");
        }
        if (setUp.startsWith("FIFO ")) {
            fs::remove(path / setUp.mid(5).toStdString());
            // Opening a FIFO for reading normally blocks until someone opens it for writing, so a
            // program that did not check the file type would hang here rather than fail.
            QCOMPARE(::mkfifo((path / setUp.mid(5).toStdString()).c_str(), 0666), 0);
        }
        // One byte over the limit, reached by changing the size instead of writing that much data.
        if (setUp == "huge DB.ini")
            fs::resize_file(path / "DB.ini", storage::kMaxSettingsFileSize + 1);
        // The padding makes the file exactly one byte smaller than the limit. Changing Database
        // from "old" to "firma" then adds two bytes, which puts the result one byte over;
        // "new-host" is as long as "old-host" and adds nothing.
        if (setUp == "almost too large DB.ini")
            folder.Write("DB.ini",
                         kStoredDatabaseIni + std::string(storage::kMaxSettingsFileSize -
                                                              kStoredDatabaseIni.size() - 1,
                                                          ';'));
        // Taken after the obstacle is in place, so the comparison at the end covers only what the
        // dialog did.
        const auto before = files->Snapshot();

        ModalDriver driver;
        // One Enter for each box told at the start and one for the refusal. No answer is meant for
        // a confirmation, because none may appear.
        for (int box = 0; box < toldAtStart + 1; ++box)
            driver.PressKey(Qt::Key_Return);
        {
            // The read error exists only while the form opens. When OK is pressed the file can be
            // read again, so the refusal has to come from what the form remembered of the failed
            // load.
            FaultyFileSystem faulty(setUp == "I/O error DB.ini" ? 1 : 0, EIO,
                                    FaultyFileSystem::Operation::Read, folder.File("DB.ini"));
            const platform::ScopedFileSystem scope(faulty);
            OpenForm({"companion-that-must-not-start"});
        }
        Type(form->Edit1, QStringLiteral("new-host"));
        Type(form->Edit4, QStringLiteral("firma"));
        // The limit found at the start is kept so that it can be put back right after the click;
        // it holds for the whole process, the test's own writes included.
        const rlimit unlimited = [] {
            rlimit limit = {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            return limit;
        }();
        if (setUp == "file size limit") {
            // Only the soft limit is lowered to 100 bytes. The hard limit keeps its value, because
            // an ordinary process that lowered it could not raise it again.
            const rlimit small{100, unlimited.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        PressOk();
        ::setrlimit(RLIMIT_FSIZE, &unlimited);

        // The real paths are known only now, so the table uses marks in their place. The paths
        // pass through the same conversion to display text that the expected message needs.
        reason.replace("<program INI>", SaveMessages::FromCore(files->ProgramIniPath()))
            .replace("<DB.ini>", SaveMessages::FromCore(folder.File("DB.ini")))
            .replace("<DB.dat>", SaveMessages::FromCore(passwordPath))
            .replace("<program>", SaveMessages::FromCore(platform::ExecutablePath()));
        const Seen seen = SeenBoxes(driver);
        // The driver has seen both phases, the opening and the click, so this count also rules out
        // a confirmation before the refusal.
        QCOMPARE(seen.size(), toldAtStart + 1);
        QCOMPARE(seen.back(),
                 (QPair<QString, QString>(
                     "Chyba", "Provedené změny nelze uložit, nic nebylo zapsáno.\r\r" + reason)));
        QCOMPARE(files->Snapshot(), before);
        QVERIFY(form->isVisible());
        QCOMPARE(finished->count(), 0);
        form->close();
    }

    void damagedPasswordFileIsReportedBeforeTheDialogOpens()
    {
        PrepareFiles();
        std::string cut = PasswordFileFormat::Encode(kStoredKey, "abc");
        // Two bytes are cut from the encoded "abc", which leaves the fields of "a" and "b" whole
        // and that of "c" incomplete.
        cut.resize(cut.size() - 2); // the third character field is cut short
        files->Folder().Write("DB.dat", cut);

        ModalDriver driver;
        driver.PressKey(Qt::Key_Return);
        // Only constructed and not shown, so a box seen here must have come from loading, before
        // the dialog was visible.
        form = std::make_unique<TForm1>(std::vector<std::string>{});
        QCOMPARE(SeenBoxes(driver), (Seen{{"Chyba", "100"}}));
        QVERIFY(!form->isVisible());
        // The characters read before the damage are kept, and so is the key from the header: the
        // box shows "ab", not an empty password.
        QCOMPARE(form->Edit3->text(), QStringLiteral("ab"));
        QCOMPARE(form->Settings().PasswordKey, kStoredKey);
    }
};

// Supplies main(), which creates the application object and runs the slots. The generated include
// has to follow the class, because the class is declared in this source file and not in a header.
QTEST_MAIN(TForm1SaveTest)
#include "TForm1SaveTest.moc"
