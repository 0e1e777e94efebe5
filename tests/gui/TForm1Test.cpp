/*
 * Tests the settings dialog TForm1 against real files in a fixture's folder: its layout, keyboard
 * and screen reader behaviour, the values it loads, the boxes it shows at start and what closing
 * leaves behind. A test first prepares the program INI, DB.ini and DB.dat through
 * ProgramIniFixture and only then creates the form, because the form reads them while it is being
 * constructed. Message boxes open during that construction too, so their key presses are queued on
 * a ModalDriver beforehand, and the boxes it saw are compared afterwards.
 */
#include "TForm1.h"

#include "CommonUtils.h"
#include "Cp1250.h"
#include "FaultyFileSystem.h"
#include "FileLimits.h"
#include "FileReading.h"
#include "FileSystem.h"
#include "FileTestSupport.h"
#include "FileTransaction.h"
#include "FormFont.h"
#include "ModalDriver.h"
#include "PasswordFile.h"
#include "PasswordFileFormat.h"
#include "ProgramIniFixture.h"
#include "Recovery.h"
#include "SaveJournal.h"
#include "SaveMessages.h"
#include "TSpinEdit.h"
#include "Utf16File.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QWindow>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The grey that a switched-off spin edit must have as its background, compared in
// limitsAreGreyedAndNotReadWhenDisabled; an enabled one is white.
const QColor kInactiveBorder(0xD4, 0xD0, 0xC8);

// The controls that are greyed together when the limits are off.
QList<QWidget*> LimitControls(const TForm1& form)
{
    // The enabled and the disabled test both walk this list, so a control added to the limits
    // needs adding only here to be checked in both states.
    return {form.Label5, form.Label6, form.Label7, form.SpinEdit1, form.SpinEdit2};
}

// The files must be in their final state before this call: the tests read the fields right after
// it, without showing the form. The caller owns the form and must let it go before the test
// function returns, or cleanup() fails.
std::unique_ptr<TForm1> CreateForm(const std::vector<std::string>& arguments = {})
{
    return std::make_unique<TForm1>(arguments);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is not a test: it fills the table for the slot of the same name, which then runs once for
// each row and takes its values by column name with QFETCH.
class TForm1Test : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any form exists. The fonts have to be settled by then, since the tests
    // compare pixel sizes and text widths that depend on them.
    void initTestCase() { MessagesCZ::InstallFormFontSubstitutes(); }

    // Runs after each test function and each data row, when the test's local form is already
    // destroyed. A top-level widget still alive here, such as a message box left open, would
    // disturb the focus and window checks of the next test.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void formFollowsItsDescription()
    {
        // Bin=1 switches the limits on, so the form is examined here with all its controls
        // enabled.
        ProgramIniFixture files;
        files.WriteProgramIni("Bin=1\r\n");
        const auto form = CreateForm();

        QCOMPARE(form->windowTitle(), QStringLiteral("Nastavení databáze"));
        QCOMPARE(form->size(), QSize(327, 310));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window; the
        // missing maximize button goes with that.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);

        // Each geometry is relative to the control's own parent, so the parent is compared as
        // well. Edit1 at (85, 20) in GroupBox1 at (15, 16), for example, lies at (100, 36) in the
        // form, and Panel1 from 269 with height 41 ends exactly at the form's height of 310.
        const struct
        {
            QWidget* control;
            QWidget* parent;
            QRect geometry;
        } controls[] = {
            {form->GroupBox1, form.get(), {15, 16, 297, 129}},
            {form->Edit1, form->GroupBox1, {85, 20, 200, 21}},
            {form->Edit2, form->GroupBox1, {85, 44, 200, 21}},
            {form->Edit3, form->GroupBox1, {85, 68, 200, 21}},
            {form->Edit4, form->GroupBox1, {85, 92, 200, 21}},
            {form->Panel1, form.get(), {0, 269, 327, 41}},
            {form->BitBtn1, form->Panel1, {74, 8, 75, 25}},
            {form->BitBtn2, form->Panel1, {178, 8, 75, 25}},
        };
        for (const auto& c : controls) {
            QCOMPARE(c.control->parentWidget(), c.parent);
            QCOMPARE(c.control->geometry(), c.geometry);
        }

        const struct
        {
            QLabel* label;
            QWidget* parent;
            QPoint position;
            QString caption;
            // The control that gets the focus when the label's access key is pressed. Label6 has
            // no access key and so no buddy.
            QWidget* focusControl;
        } labels[] = {
            {form->Label1, form->GroupBox1, {12, 24}, "&Host:", form->Edit1},
            {form->Label2, form->GroupBox1, {12, 48}, "&User:", form->Edit2},
            {form->Label3, form->GroupBox1, {12, 72}, "&Password:", form->Edit3},
            {form->Label4, form->GroupBox1, {12, 96}, "&Name:", form->Edit4},
            {form->Label5,
             form.get(),
             {15, 184},
             "M&ax. velikost segmentu souboru (B):",
             form->SpinEdit1},
            {form->Label6, form.get(), {15, 200}, "(před uu-kódováním)", nullptr},
            {form->Label7,
             form.get(),
             {15, 224},
             "Min. &velikost souboru pro zipování (B):",
             form->SpinEdit2},
        };
        // With an indent of 1, Label1 itself would lie at x 11 while its text starts at the 12
        // given in the table.
        for (const auto& l : labels) {
            QCOMPARE(l.label->parentWidget(), l.parent);
            // The text starts there; the label begins a pixel earlier, so that no glyph that
            // reaches left of it is cut.
            QCOMPARE(l.label->pos() + QPoint(l.label->indent(), 0), l.position);
            QCOMPARE(l.label->text(), l.caption);
            QCOMPARE(l.label->buddy(), l.focusControl);
            // Label1 to Label4 are children of GroupBox1, whose font is bold, and Qt widgets
            // inherit their parent's font unless they set their own. This makes sure the bold
            // stays on the group's title.
            QVERIFY(!l.label->font().bold());
        }

        QCOMPARE(form->GroupBox1->title(), QStringLiteral(" Databáze: "));
        QVERIFY(form->GroupBox1->font().bold());
        QCOMPARE(form->BitBtn1->text(), QStringLiteral("&OK"));
        QCOMPARE(form->BitBtn2->text(), QStringLiteral("&Storno"));
        QVERIFY(form->BitBtn1->isDefault());
        QVERIFY(!form->BitBtn1->icon().isNull());
        QVERIFY(!form->BitBtn2->icon().isNull());
        QVERIFY(!form->windowIcon().isNull());
        QCOMPARE(form->font().pixelSize(), 11);
        for (TSpinEdit* spin : {form->SpinEdit1, form->SpinEdit2}) {
            // Where the labels beside them are wider than in "MS Sans Serif", the spin edits
            // give them room from their left side (everyLabelIsWholeBesideItsControl).
            QCOMPARE(spin->parentWidget(), form.get());
            // QRect::right() is the last column inside the rectangle, left + width - 1. The value
            // 311 therefore lines the spin edits up with the right edge of GroupBox1: 15 + 297 -
            // 1. Only this edge is fixed; the left one may move.
            QCOMPARE(spin->geometry().right(), 311);
            QCOMPARE(spin->height(), 22);
            QCOMPARE(spin->minimum(), 65536);
            QCOMPARE(spin->maximum(), 16777216);
            QCOMPARE(spin->singleStep(), 1);
        }
    }

    // Each label shows its whole text and ends a gap before the control beside it (or below
    // which it lies, as Label6 by SpinEdit1's foot); no two controls overlap.
    void everyLabelIsWholeBesideItsControl()
    {
        ProgramIniFixture files;
        files.WriteProgramIni("Bin=1\r\n");
        const auto form = CreateForm();
        // The controls have different parents (the form, GroupBox1, Panel1), so their rectangles
        // can be compared only after being mapped into the form's coordinates.
        const auto inForm = [&form](const QWidget* widget) {
            return QRect(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
        };
        const struct
        {
            QLabel* label;
            QWidget* control;
        } pairs[] = {{form->Label1, form->Edit1},     {form->Label2, form->Edit2},
                     {form->Label3, form->Edit3},     {form->Label4, form->Edit4},
                     {form->Label5, form->SpinEdit1}, {form->Label6, form->SpinEdit1},
                     {form->Label7, form->SpinEdit2}};
        for (const auto& p : pairs) {
            const QString name = p.label->text();
            // A label narrower than its size hint would cut its text off.
            QVERIFY2(p.label->width() >= p.label->sizeHint().width(), qPrintable(name));
            // right() is the label's last column and the comparison is strict, so at least 6 free
            // pixels must lie between the two: a label ending at 90 needs a control starting at 97
            // or later.
            QVERIFY2(inForm(p.label).right() + 6 < inForm(p.control).left(), qPrintable(name));
        }
        const QList<QWidget*> controls = {form->Edit1,   form->Edit2,     form->Edit3,
                                          form->Edit4,   form->SpinEdit1, form->SpinEdit2,
                                          form->BitBtn1, form->BitBtn2};
        // Every pair is compared in both orders, which is harmless; only the comparison of a
        // control with itself has to be left out, as it would always intersect. The labels are not
        // in the list, being covered by the gap check above.
        for (QWidget* control : controls) {
            QVERIFY(form->rect().contains(inForm(control)));
            for (QWidget* other : controls)
                QVERIFY(control == other || !inForm(control).intersects(inForm(other)));
        }
    }

    // What a screen reader says of each control: its label's text without the access key's mark
    // and the colon, the buttons' and the group's captions, the role; never the password.
    void screenReadersHearTheLabels()
    {
        ProgramIniFixture files;
        files.WriteProgramIni("Bin=1\r\n");
        // The password must really be loaded for the last check to mean anything: with an empty
        // field, nothing could leak.
        files.Folder().Write("DB.dat", PasswordFileFormat::Encode(7, "secret"));
        const auto form = CreateForm();
        // The expected names are the captions after tidying: "M&ax. velikost segmentu souboru
        // (B):" is heard without the ampersand and the colon, and the group's " Databáze: " also
        // without its outer spaces.
        const struct
        {
            QWidget* control;
            QAccessible::Role role;
            QString name;
            // Filled only for SpinEdit1, which takes the text of Label6, since that label explains
            // the limit but is not the name of any control.
            QString description;
        } controls[] = {
            {form.get(), QAccessible::Dialog, "Nastavení databáze", ""},
            {form->GroupBox1, QAccessible::Grouping, "Databáze", ""},
            {form->Edit1, QAccessible::EditableText, "Host", ""},
            {form->Edit2, QAccessible::EditableText, "User", ""},
            {form->Edit3, QAccessible::EditableText, "Password", ""},
            {form->Edit4, QAccessible::EditableText, "Name", ""},
            {form->SpinEdit1, QAccessible::SpinBox, "Max. velikost segmentu souboru (B)",
             "(před uu-kódováním)"},
            {form->SpinEdit2, QAccessible::SpinBox, "Min. velikost souboru pro zipování (B)", ""},
            {form->BitBtn1, QAccessible::Button, "OK", ""},
            {form->BitBtn2, QAccessible::Button, "Storno", ""},
        };
        for (const auto& c : controls) {
            // The query returns null for an object without an accessible interface, hence the
            // check before its use.
            QAccessibleInterface* control = QAccessible::queryAccessibleInterface(c.control);
            QVERIFY(control);
            QCOMPARE(control->role(), c.role);
            QCOMPARE(control->text(QAccessible::Name), c.name);
            QCOMPARE(control->text(QAccessible::Description), c.description);
        }
        const QString password =
            QAccessible::queryAccessibleInterface(form->Edit3)->text(QAccessible::Value);
        // Six stars for the six letters of "secret": the value shows that a password is there and
        // how long it is, but not its letters.
        QCOMPARE(password, QStringLiteral("******"));
    }

    void focusRunsThroughTheFieldsThenTheButtons()
    {
        ProgramIniFixture files;
        // The limits must be on for this test, because Tab skips disabled widgets and the two spin
        // edits would drop out of the order.
        files.WriteProgramIni("Bin=1\r\n");
        const auto form = CreateForm();
        form->show();
        // Keyboard focus exists only in an active window; without this wait focusWidget() could
        // still be null.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));

        // Edit1 stands at both ends: the first entry is the focus on opening, the last one shows
        // that Tab from the last button wraps round. The nine entries thus take eight key presses.
        const QList<QWidget*> order = {form->Edit1,   form->Edit2,     form->Edit3,
                                       form->Edit4,   form->SpinEdit1, form->SpinEdit2,
                                       form->BitBtn1, form->BitBtn2,   form->Edit1};
        QCOMPARE(QApplication::focusWidget(), order.front());
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // A spin edit may hand the focus to an editor inside it, so a focused descendant
            // counts as well as the control itself.
            QVERIFY2(order[i]->hasFocus() || order[i]->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QStringLiteral("step %1").arg(i)));
        }
        form->close();
    }

    void accessKeysMoveTheFocusToTheirField()
    {
        ProgramIniFixture files;
        files.WriteProgramIni("Bin=1\r\n");
        const auto form = CreateForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // The letters are those marked with an ampersand in the labels, so "M&ax." gives Alt+A.
        // The focus starts in Edit1, which is why H comes last: tried first, it would pass without
        // moving anything.
        const struct
        {
            Qt::Key key;
            QWidget* target;
        } keys[] = {{Qt::Key_U, form->Edit2},     {Qt::Key_P, form->Edit3},
                    {Qt::Key_N, form->Edit4},     {Qt::Key_A, form->SpinEdit1},
                    {Qt::Key_V, form->SpinEdit2}, {Qt::Key_H, form->Edit1}};
        for (const auto& k : keys) {
            // The key goes to whichever widget has the focus at the moment, so each step also
            // shows that the access key works from the field reached before it.
            QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
            QVERIFY(k.target->hasFocus() || k.target->isAncestorOf(QApplication::focusWidget()));
        }
        form->close();
    }

    void fieldsComeFromTheSection_data()
    {
        QTest::addColumn<QByteArray>("programKeys");
        QTest::addColumn<QByteArray>("databaseIni");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");

        // Without a Sekce key the section is "Databáze". The host in [Other] comes first and must
        // be passed over, and the spaces around "main" must be trimmed. The _cp1250 literals give
        // the bytes in the code page that these INI files use.
        QTest::newRow("default section") << QByteArray()
                                         << QByteArray::fromStdString("[Other]\r\n"
                                                                      "Host=wrong\r\n"
                                                                      "[Databáze]\r\n"
                                                                      "Host=db.local\r\n"
                                                                      "User=admin\r\n"
                                                                      "Database= main \r\n"_cp1250)
                                         << "db.local"
                                         << "main";
        // The names differ in Á and á too, so a comparison that ignores letter case for ASCII
        // alone would not find the section.
        QTest::newRow("section in other letter case")
            << QByteArray::fromStdString("Sekce=DATABÁZE\r\n"_cp1250)
            << QByteArray::fromStdString(
                   "[databáze]\r\nHost=db.local\r\nUser=admin\r\nDatabase=x\r\n"_cp1250)
            << "db.local"
            << "x";
        // The values pass from CP1250 bytes to Unicode text, so reading them in another encoding
        // would show different letters.
        QTest::newRow("Czech letters in values")
            << QByteArray("Sekce=Firma\r\n")
            << QByteArray::fromStdString(
                   "[Firma]\r\nHost=číšli\r\nUser=admin\r\nDatabase=Účty\r\n"_cp1250)
            << "číšli"
            << "Účty";
        // An empty databaseIni makes the test leave DB.ini out altogether, rather than write an
        // empty file.
        QTest::newRow("no database file") << QByteArray() << QByteArray() << ""
                                          << "";
        // A header's name ends at its first ']', as the companion reads it.
        QTest::newRow("header with text after its first bracket")
            << QByteArray("Sekce=A\r\n")
            << QByteArray("[A]B]\r\nHost=db.local\r\nUser=admin\r\nDatabase=x\r\n") << "db.local"
            << "x";
        // The header "[A]B]" is read as the name "A", so no header can spell the name "A]B" and
        // the fields stay empty.
        QTest::newRow("section named with a bracket, never found")
            << QByteArray("Sekce=A]B\r\n")
            << QByteArray("[A]B]\r\nHost=db.local\r\nUser=admin\r\nDatabase=x\r\n") << ""
            << "";
    }

    void fieldsComeFromTheSection()
    {
        QFETCH(QByteArray, programKeys);
        QFETCH(QByteArray, databaseIni);
        QFETCH(QString, host);
        QFETCH(QString, database);
        ProgramIniFixture files;
        files.WriteProgramIni(programKeys.toStdString());
        if (!databaseIni.isEmpty())
            files.Folder().Write("DB.ini", databaseIni.toStdString());

        const auto form = CreateForm();
        QCOMPARE(form->Edit1->text(), host);
        // Every row that finds its section has User=admin in it, so an empty host stands for
        // "nothing was read" and the user needs no column of its own.
        QCOMPARE(form->Edit2->text(), host.isEmpty() ? QString() : QStringLiteral("admin"));
        QCOMPARE(form->Edit4->text(), database);
    }

    void computerNameSectionIsUsedWhenSwitchedOn()
    {
        ProgramIniFixture files;
        files.WriteProgramIni("Jméno počítače v hlavičce=1\r\nBin=1\r\n"_cp1250);
        // The name is joined as CP1250 bytes because it goes straight into the INI file as a
        // header, where the form must find it by building the same name.
        const std::string section = CommonUtils::ComputerName() + " - Databáze"_cp1250;
        // The plain section comes first and holds other values, so falling back to it would be
        // seen at once as "plain" and 70000 instead of "named" and 80000.
        files.Folder().Write(
            "DB.ini", "[Databáze]\r\nHost=plain\r\nMaxSegmentSQL=70000\r\n["_cp1250 + section +
                          "]\r\nHost=named\r\nUser=u\r\nDatabase=d\r\n"
                          "MaxSegmentSQL=80000\r\nMinZip=90000\r\n");
        const auto form = CreateForm();
        QCOMPARE(form->Edit1->text(), QStringLiteral("named"));
        QCOMPARE(form->Edit4->text(), QStringLiteral("d"));
        QCOMPARE(form->SpinEdit1->ShownValue(), 80000);
        QCOMPARE(form->SpinEdit2->ShownValue(), 90000);
    }

    void limitsAreReadAndBroughtIntoRangeWhenEnabled_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("in range") << QByteArray("MaxSegmentSQL=100000\r\n") << 100000;
        // A number outside the range is moved to the nearer end, not dropped: 1000 becomes 65536,
        // and 20000000 in the next row becomes 16777216.
        QTest::newRow("below minimum") << QByteArray("MaxSegmentSQL=1000\r\n") << 65536;
        QTest::newRow("above maximum") << QByteArray("MaxSegmentSQL=20000000\r\n") << 16777216;
        // 0x20000 is 2 * 65536 = 131072. It lies inside the range, so it is shown unchanged;
        // reading it as decimal would stop at the 0 and give the minimum.
        QTest::newRow("hexadecimal") << QByteArray("MaxSegmentSQL=0x20000\r\n") << 131072;
        // Text that is no number behaves like a missing key: both show the minimum.
        QTest::newRow("no number") << QByteArray("MaxSegmentSQL=lots\r\n") << 65536;
        QTest::newRow("missing") << QByteArray() << 65536;
    }

    void limitsAreReadAndBroughtIntoRangeWhenEnabled()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, shown);
        ProgramIniFixture files;
        files.WriteProgramIni("Bin=1\r\n");
        // The row's line is appended after MinZip, so it falls into the same section. MinZip stays
        // the same in every row, which shows that a bad first limit does not affect the second.
        files.Folder().Write("DB.ini",
                             "[Databáze]\r\nMinZip=200000\r\n"_cp1250 + stored.toStdString());

        const auto form = CreateForm();
        QCOMPARE(form->SpinEdit1->ShownValue(), shown);
        // The text is checked besides the value, because it is what the user sees.
        // QString::toInt() does not accept group separators, so the digits must also be shown
        // without them.
        QCOMPARE(form->SpinEdit1->text().toInt(), shown);
        QCOMPARE(form->SpinEdit2->ShownValue(), 200000);
        for (QWidget* control : LimitControls(*form))
            QVERIFY(control->isEnabled());
        QCOMPARE(form->SpinEdit1->palette().color(QPalette::Base), QColor(Qt::white));
    }

    void limitsAreGreyedAndNotReadWhenDisabled()
    {
        ProgramIniFixture files;
        // Bin=True does not count as switched on, unlike the Bin=1 of the other tests.
        files.WriteProgramIni("Bin=True\r\n");
        // Both stored limits are valid and differ from the minimum, so the 65536 checked below can
        // only mean that they were not read.
        files.Folder().Write("DB.ini",
                             "[Databáze]\r\nMaxSegmentSQL=100000\r\nMinZip=200000\r\n"_cp1250);
        const auto form = CreateForm();
        for (QWidget* control : LimitControls(*form))
            QVERIFY(!control->isEnabled());
        for (TSpinEdit* spin : {form->SpinEdit1, form->SpinEdit2}) {
            QCOMPARE(spin->ShownValue(), 65536);
            QCOMPARE(spin->palette().color(QPalette::Disabled, QPalette::Base), kInactiveBorder);
        }
    }

    // What keeps a file from being read, or a save from going through, is told before the dialog
    // opens: one box for each such file or pair of files, naming them; the fields of a file that
    // is not read stay empty.
    void problemsWithTheFilesAreToldBeforeTheDialogOpens_data()
    {
        QTest::addColumn<QString>("setUp");
        // Each entry is a file name, two carriage returns and the reason. The test cuts it apart
        // again to insert the full path, which is not known until the fixture exists; "<program
        // INI>" is a placeholder for the same reason.
        QTest::addColumn<QStringList>("told");
        const QString consequence = QStringLiteral(
            "\r\rMísto jeho obsahu se použijí výchozí hodnoty\ra při uložení se do něj nic "
            "nezapíše.");
        const QString tooLarge = "\r\rSoubor je větší než 64 MB." + consequence;
        // Two unreadable files give two boxes, DB.ini before DB.dat, and the order is compared
        // too.
        QTest::newRow("too large")
            << "too large" << QStringList{"DB.ini" + tooLarge, "DB.dat" + tooLarge};
        // An INI file in UTF-16 is read like any other.
        QTest::newRow("a folder beside a UTF-16 text")
            << "folder and UTF-16"
            << QStringList{"DB.dat\r\rNejde o obyčejný soubor.\rOpravte cestu v klíči \"Passw\" v "
                           "souboru \"<program INI>\"." +
                           consequence};
        QTest::newRow("an I/O error") << "I/O error"
                                      << QStringList{"DB.ini\r\rSystém jej nedovolí přečíst "
                                                     "(chyba 5)." +
                                                     consequence};
    }

    void problemsWithTheFilesAreToldBeforeTheDialogOpens()
    {
        QFETCH(QString, setUp);
        QFETCH(QStringList, told);
        ProgramIniFixture files;
        files.WriteProgramIni("Bin=1\r\n");
        files.Folder().Write("DB.ini", "[Databáze]\r\nHost=h\r\nMaxSegmentSQL=100000\r\n"_cp1250);
        files.Folder().Write("DB.dat", PasswordFileFormat::Encode(5, "secret"));
        const std::filesystem::path folder = files.Folder().Path();
        // Only the "I/O error" row asks for a fault: one failing read of DB.ini with error 5, the
        // number that the expected message quotes. The other rows pass 0 and see the real files.
        FaultyFileSystem faulty(setUp == "I/O error" ? 1 : 0, 5, FaultyFileSystem::Operation::Read,
                                files.Folder().File("DB.ini"));
        // Declared after the faulty file system, so it is destroyed first and the replacement is
        // never in place without its object. It must outlive the creation of the form, which does
        // the reading.
        const platform::ScopedFileSystem scope(faulty);
        if (setUp == "too large") {
            // One byte over the limit is the smallest size that must be refused.
            for (const char* name : {"DB.ini", "DB.dat"})
                std::filesystem::resize_file(folder / name, storage::kMaxSettingsFileSize + 1);
        } else if (setUp == "folder and UTF-16") {
            // This file has a header but no keys, so the empty host and the minimum limit expected
            // at the end hold here although the file is read. That no box names DB.ini is the
            // proof that UTF-16 is accepted.
            files.Folder().Write("DB.ini", Utf16File(u"[Databáze]\r\n"));
            std::filesystem::remove(folder / "DB.dat");
            std::filesystem::create_directory(folder / "DB.dat");
        }

        ModalDriver driver;
        // One key press for each expected box, queued before the form is created, since the boxes
        // wait for an answer inside its constructor.
        for (qsizetype box = 0; box < told.size(); ++box)
            driver.PressKey(Qt::Key_Return);
        const auto form = CreateForm();
        SaveMessages::Seen expected;
        for (const QString& text : told) {
            // For "DB.ini\r\rSoubor je...", field 0 is the name, field 1 is empty, and everything
            // from field 2 on is the reason, its own line breaks included.
            const QString name = text.section(QLatin1Char('\r'), 0, 0);
            const QString path = SaveMessages::FromCore(files.Folder().File(name.toStdString()));
            expected.append({QStringLiteral("Chyba"),
                             "Soubor \"" + path + "\" nelze načíst...\r\r" +
                                 text.section(QLatin1Char('\r'), 2)
                                     .replace(QStringLiteral("<program INI>"),
                                              SaveMessages::FromCore(files.ProgramIniPath()))});
        }
        QCOMPARE(SaveMessages::SeenBoxes(driver), expected);
        QVERIFY(!form->isVisible());
        // In the rows where DB.ini is refused it was first written with Host=h and a limit of
        // 100000, so an empty host and 65536 show that none of it was used.
        QCOMPARE(form->Edit1->text(), QString());
        QCOMPARE(form->SpinEdit1->ShownValue(), 65536);
    }

    // Two of the names a save uses that lead to one file would have the save write one over the
    // other: told at the start by the keys that name them, whatever the letter case or link that
    // makes them one.
    void filesThatAreOneAndTheSameAreTold()
    {
        ProgramIniFixture files;
        files.Folder().Write("DB.ini", "[Databáze]\r\n"_cp1250);
        // The two names differ and only the link joins them, so comparing the paths as text would
        // not notice that they are one file.
        std::filesystem::create_symlink(files.Folder().Path() / "DB.ini",
                                        files.Folder().Path() / "link.dat");
        files.WriteProgramIni({}, "link.dat");
        ModalDriver driver;
        driver.PressKey(Qt::Key_Return);
        const auto form = CreateForm();
        const QString iniPath = SaveMessages::FromCore(files.Folder().File("DB.ini"));
        // The message gives the link's own path, not its target, so that the user recognises what
        // the key says.
        const QString datPath = SaveMessages::FromCore(files.Folder().File("link.dat"));
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into several macro arguments.
        QCOMPARE(
            SaveMessages::SeenBoxes(driver),
            (SaveMessages::Seen{{"Chyba", "Klíče \"Adresa\" a \"Passw\" v souboru \"" +
                                              SaveMessages::FromCore(files.ProgramIniPath()) +
                                              "\"\rvedou na jeden a tentýž soubor (\"" + iniPath +
                                              "\" a \"" + datPath +
                                              "\").\rOpravte jeden z nich.\r\rUložení by soubor "
                                              "poškodilo, a proto se do té doby nic neuloží."}}));
    }

    // A file the user may not change is told before the dialog opens, not after the user has typed
    // everything: here a file nobody may write, which not even root may change. (Files of another
    // user are told as that user sees them: the end-to-end tests run as an ordinary user.)
    void filesTheUserMayNotChangeAreTold()
    {
        ProgramIniFixture files;
        files.WriteProgramIni();
        files.Folder().Write("DB.dat", PasswordFileFormat::Encode(5, "secret"));
        files.Folder().MakeReadOnly("DB.dat");
        ModalDriver driver;
        driver.PressKey(Qt::Key_Return);
        const auto form = CreateForm();
        QCOMPARE(SaveMessages::SeenBoxes(driver),
                 (SaveMessages::Seen{
                     {"Chyba", "Soubor nastavení \"" +
                                   SaveMessages::FromCore(files.Folder().File("DB.dat")) +
                                   "\" je určen jen pro čtení,\ra proto program změny neuloží."
                                   "\rChcete-li změny uložit, povolte v jeho vlastnostech "
                                   "zápis."}}));
        // The file refuses even root, so starting again with higher rights would gain nothing; the
        // box has to be the only outcome.
        QVERIFY(!form->RestartedAsAdministrator());
    }

    // A save that was killed while it wrote a file in place is undone at the next start, before
    // anything is read, and the user learns which file was put back and what to do.
    void aKilledSaveIsUndoneBeforeAnythingIsRead()
    {
        ProgramIniFixture files;
        files.WriteProgramIni();
        const std::string old = "[Databáze]\r\nHost=old-host\r\n"_cp1250;
        const std::string path = files.Folder().File("DB.ini");
        files.Folder().Write("DB.ini", old);
        // What a killed write leaves: the journal of the old content, and the file half new.
        const std::string canonical =
            platform::PathText(std::filesystem::canonical(files.Folder().Path() / "DB.ini"));
        // Both contents have the same length and differ first at byte 17, after the 12 bytes of
        // the header line and the 5 of "Host=". Taking 18 bytes of the new one and the rest of the
        // old therefore gives "Host=nld-host", a value found in neither.
        const std::string fresh = "[Databáze]\r\nHost=new-host\r\n"_cp1250;
        const pid_t child = ::fork();
        // The child leaves through _exit() while the journal object is still alive, so no
        // destructor runs and the journal stays on disk as after a kill. It also skips the exit
        // handlers and buffered output copied from the test process.
        if (child == 0) {
            auto journal = storage::SaveJournal::Begin({{JournalEntry(path, old, fresh)}});
            ::_exit(journal ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Zero means that the child ended normally and Begin() succeeded. The wait also ensures
        // that the journal is complete before the file is damaged.
        QCOMPARE(status, 0);
        // In place: the write cut short, the new content's first bytes over the old.
        files.Folder().Write("DB.ini", fresh.substr(0, 18) + old.substr(18));

        ModalDriver driver;
        driver.PressKey(Qt::Key_Return);
        const auto form = CreateForm();
        // The box names the file by its canonical path, which can differ from the fixture's path
        // when a folder on the way is a link.
        QCOMPARE(SaveMessages::SeenBoxes(driver),
                 (SaveMessages::Seen{{"Varování", "Minulé uložení nastavení bylo přerušeno.\rTento "
                                                  "soubor byl vrácen do stavu před ním:\r\r\"" +
                                                      SaveMessages::FromCore(canonical) +
                                                      "\"\r\rZměny z přerušeného uložení v něm "
                                                      "nejsou.\rZkontrolujte nastavení a uložte "
                                                      "je znovu."}}));
        // "nld-host" here would mean that the form had read the file before it was put back.
        QCOMPARE(form->Edit1->text(), QStringLiteral("old-host"));
        QCOMPARE(files.Folder().Read("DB.ini"), old);
    }

    void passwordIsEchoedAsStars()
    {
        ProgramIniFixture files;
        const auto form = CreateForm();
        QCOMPARE(form->Edit3->echoMode(), QLineEdit::Password);
        // The echo mode only hides the text; which character stands in for it is decided by the
        // style, so the style is asked on behalf of this very field.
        QCOMPARE(form->Edit3->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                 form->Edit3),
                 int('*'));
    }

    void closingWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Storno") << "storno";
        QTest::newRow("Storno by access key") << "alt-s";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("close box") << "close";
    }

    void closingWritesNothing()
    {
        QFETCH(QString, how);
        ProgramIniFixture files;
        files.WriteProgramIni("Bin=1\r\n");
        files.Folder().Write("DB.ini", "[Databáze]\r\nHost=h\r\nUser=u\r\nDatabase=d\r\n"_cp1250);
        // Taken before the form is created, so a write during its construction would be noticed as
        // well as one on closing.
        const auto before = files.Snapshot();

        const auto form = CreateForm({"companion"});
        // Connected before anything can close the dialog, so that no signal is missed.
        QSignalSpy finished(form.get(), &QDialog::finished);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Gives the dialog a change that a save would write; without it, an unwanted save might
        // leave the files looking the same.
        QTest::keyClicks(form->Edit1, QStringLiteral("changed"));
        // The last branch closes the native window, as the title bar's close box does. Its handle
        // is there because the form has been shown.
        if (how == "storno")
            QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
        else if (how == "alt-s")
            QTest::keyClick(form->Edit1, Qt::Key_S, Qt::AltModifier);
        else if (how == "escape")
            QTest::keyClick(form->Edit1, Qt::Key_Escape);
        else
            form->windowHandle()->close();

        // An access key presses its button with a short animation, so the click comes later.
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!form->isVisible());
        // Compares with the state before the form was opened, so the typed text must not have
        // reached the files.
        QCOMPARE(files.Snapshot(), before);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because the class with Q_OBJECT is declared in this source file, and its generated code needs to
// see that declaration.
QTEST_MAIN(TForm1Test)
#include "TForm1Test.moc"
