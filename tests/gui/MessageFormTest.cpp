#include "Cp1250.h"
#include "FormFont.h"
#include "MessageLayout.h"
#include "MessagesCZ.h"
#include "ModalDriver.h"
#include "TMessageForm.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

class MessageFormTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void shownButtons_data();
    void shownButtons();
    void keyboard_data();
    void keyboard();
    void textAndTitleReachTheBox();
    void kinds_data();
    void kinds();
    void glyphs();
    void help_data();
    void help();
    void textLayout_data();
    void textLayout();
    void ampersands();
    void screenReadersHearTheBox();
    void unansweredBoxesAreClosed();
    void closingTheOnlyWindowKeepsTheProgram();
};

namespace {

// The width within which the box breaks its text on the test's screen.
int TextWidthLimit()
{
    return MessageLayout::TextWidthLimit(QGuiApplication::primaryScreen()->geometry().width());
}

void Queue(ModalDriver& driver, const QStringList& answers)
{
    for (const QString& answer : answers) {
        if (answer == QLatin1String("close"))
            driver.Close();
        else
            driver.PressKey(QKeySequence::fromString(answer)[0]);
    }
}

QStringList Errors(const ModalDriver& driver)
{
    QStringList errors;
    for (const ModalDriver::Box& box : driver.Boxes()) {
        if (!box.error.isEmpty())
            errors.append(box.error);
    }
    return errors;
}

} // namespace

void MessageFormTest::initTestCase()
{
    // As the application does where the font is missing; the stand-in keeps the 13-pixel lines.
    MessagesCZ::InstallFormFontSubstitutes();
    QCOMPARE(QFontMetrics(MessagesCZ::FormFont(1.0)).height(), 13);
}

void MessageFormTest::cleanup()
{
    MessagesCZ::SetHelpHook(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void MessageFormTest::shownButtons_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("captions");

    QTest::newRow("Yes, No") << 3 << QStringList{"&Ano", "&Ne"};
    QTest::newRow("OK") << 4 << QStringList{"&OK"};
    QTest::newRow("No, Cancel") << 10 << QStringList{"&Ne", "&Storno"};
    QTest::newRow("OK, Help") << 1028 << QStringList{"&OK", "&Nápověda"};
    QTest::newRow("OK and bit 8") << 260 << QStringList{"&OK"};
    QTest::newRow("none") << 0 << QStringList{};
    QTest::newRow("all nine") << 0xFFFF << QStringList{"&Ano",       "&Ne",       "&OK",
                                                       "&Storno",    "Př&erušit", "O&pakovat",
                                                       "&Ignorovat", "&Všechny",  "&Nápověda"};
}

// The buttons appear in table order and the first of them has the focus.
void MessageFormTest::shownButtons()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, captions);

    ModalDriver driver;
    driver.Close();
    MessagesCZ::ShowMessageForm("Text", MessageKind::Warning, static_cast<MessageButtons>(buttons),
                                0);

    QCOMPARE(driver.Boxes().size(), 1);
    QCOMPARE(driver.Boxes()[0].buttons, captions);
    QCOMPARE(driver.Boxes()[0].focus, captions.value(0));
}

void MessageFormTest::keyboard_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("result");

    QTest::newRow("Yes/No: Enter presses Ano") << 3 << QStringList{"Return"} << 6;
    QTest::newRow("Yes/No: keypad Enter") << 3 << QStringList{"Enter"} << 6;
    QTest::newRow("Yes/No: Esc presses Ne") << 3 << QStringList{"Esc"} << 7;
    QTest::newRow("Yes/No: access key") << 3 << QStringList{"A"} << 6;
    QTest::newRow("Yes/No: access key with Alt") << 3 << QStringList{"Alt+N"} << 7;
    QTest::newRow("Yes/No: access key with Shift") << 3 << QStringList{"Shift+N"} << 7;
    QTest::newRow("Yes/No: close box") << 3 << QStringList{"close"} << 2;
    QTest::newRow("Yes/No: Alt+F4") << 3 << QStringList{"Alt+F4"} << 2;
    QTest::newRow("Yes/No: Tab") << 3 << QStringList{"Tab", "Return"} << 7;
    QTest::newRow("Yes/No: Tab wraps") << 3 << QStringList{"Tab", "Tab", "Return"} << 6;
    QTest::newRow("Yes/No: Shift+Tab wraps") << 3 << QStringList{"Shift+Tab", "Return"} << 7;
    QTest::newRow("Yes/No: Right") << 3 << QStringList{"Right", "Return"} << 7;
    QTest::newRow("Yes/No: Down, Up") << 3 << QStringList{"Down", "Up", "Return"} << 6;
    QTest::newRow("Yes/No: Space") << 3 << QStringList{"Space"} << 6;

    QTest::newRow("OK: Enter") << 4 << QStringList{"Return"} << 1;
    QTest::newRow("OK: Esc") << 4 << QStringList{"Esc"} << 1;
    QTest::newRow("OK: access key") << 4 << QStringList{"O"} << 1;
    QTest::newRow("OK: close box") << 4 << QStringList{"close"} << 2;

    QTest::newRow("No/Cancel: Esc presses Storno") << 10 << QStringList{"Esc"} << 2;
    QTest::newRow("No/Cancel: Enter presses Ne") << 10 << QStringList{"Return"} << 7;
    QTest::newRow("No/Cancel: access key") << 10 << QStringList{"N"} << 7;

    // Not exactly {OK}: Esc does nothing and the next answer reaches the same box.
    QTest::newRow("OK/Help: Esc does nothing") << 1028 << QStringList{"Esc", "Return"} << 1;
    QTest::newRow("OK/Help: access key with Alt") << 1028 << QStringList{"Alt+O"} << 1;
    QTest::newRow("OK and bit 8: Esc does nothing") << 260 << QStringList{"Esc", "Return"} << 1;

    QTest::newRow("none: only the close box ends it")
        << 0 << QStringList{"Return", "Esc", "Space", "O", "Tab", "close"} << 2;

    QTest::newRow("all: Esc presses Storno") << 0x4FF << QStringList{"Esc"} << 2;
    QTest::newRow("all: Enter presses Ano") << 0x4FF << QStringList{"Return"} << 6;
    QTest::newRow("all: Přerušit") << 0x4FF << QStringList{"E"} << 3;
    QTest::newRow("all: Opakovat") << 0x4FF << QStringList{"p"} << 4;
    QTest::newRow("all: Ignorovat") << 0x4FF << QStringList{"Alt+I"} << 5;
    QTest::newRow("all: Všechny") << 0x4FF << QStringList{"V"} << 8;
    QTest::newRow("all: N, shared by Ne and Nápověda, only moves the focus")
        << 0x4FF << QStringList{"N", "N", "N", "Return"} << 7;
    QTest::newRow("all: tab order")
        << 0x4FF << QStringList{"Tab", "Tab", "Tab", "Tab", "Return"} << 3;
    QTest::newRow("all: back from the first to Nápověda, which stays open")
        << 0x4FF << QStringList{"Shift+Tab", "Return", "Left", "Return"} << 8;
}

void MessageFormTest::keyboard()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, answers);
    QFETCH(int, result);

    ModalDriver driver;
    Queue(driver, answers);
    QCOMPARE(MessagesCZ::ShowMessageForm("Text", MessageKind::Confirmation,
                                         static_cast<MessageButtons>(buttons), 0),
             static_cast<ModalResult>(result));
    QCOMPARE(driver.Pending(), 0);
    QCOMPARE(Errors(driver), QStringList());
}

void MessageFormTest::textAndTitleReachTheBox()
{
    ModalDriver driver;
    driver.Click(QStringLiteral("&OK"));
    // "Nebyl zadán název databáze..." in code page 1250.
    QCOMPARE(MessagesCZ::ShowMessageForm("Nebyl zadán název databáze..."_cp1250, MessageKind::Error,
                                         MessageButtons::OK, 0),
             ModalResult::OK);
    QCOMPARE(driver.Boxes().size(), 1);
    QCOMPARE(driver.Boxes()[0].title, QStringLiteral("Chyba"));
    QCOMPARE(driver.Boxes()[0].text, QStringLiteral("Nebyl zadán název databáze..."));
}

void MessageFormTest::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("picture");

    QTest::newRow("warning") << 0 << "Varování"
                             << "Image3";
    QTest::newRow("error") << 1 << "Chyba"
                           << "Image2";
    QTest::newRow("information") << 2 << "Informace"
                                 << "Image1";
    QTest::newRow("confirmation") << 3 << "Potvrzení"
                                  << "Image4";
    QTest::newRow("plain") << 4 << ""
                           << "";
    QTest::newRow("above plain") << 200 << ""
                                 << "";
}

void MessageFormTest::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, picture);

    TMessageForm form;
    form.Prepare(QStringLiteral("Text"), static_cast<MessageKind>(kind), MessageButtons::OK);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), title);
    QStringList shown;
    for (const QLabel* image : {form.Image1, form.Image2, form.Image3, form.Image4}) {
        if (image->isVisible()) {
            shown.append(image->objectName());
            QCOMPARE(image->pos(), QPoint(8, 8));
            QCOMPARE(image->pixmap().size(), QSize(32, 32));
        }
    }
    QCOMPARE(shown, picture.isEmpty() ? QStringList() : QStringList{picture});
    QCOMPARE(form.Label1->pos(), QPoint(56, 16));
}

// Every button has its glyph, greyed when disabled, and every picture is there.
void MessageFormTest::glyphs()
{
    TMessageForm form;
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        const QIcon icon = button->icon();
        const QImage normal = icon.pixmap(QSize(18, 18)).toImage();
        const QImage disabled = icon.pixmap(QSize(18, 18), QIcon::Disabled).toImage();
        QVERIFY2(!normal.isNull() && normal != disabled, qPrintable(button->objectName()));
        QCOMPARE(button->iconSize(), QSize(18, 18));
    }
    for (const QLabel* image : {form.Image1, form.Image2, form.Image3, form.Image4})
        QVERIFY2(!image->pixmap().isNull(), qPrintable(image->objectName()));
}

void MessageFormTest::help_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<bool>("withHook");

    QTest::newRow("context 77") << 77 << true;
    QTest::newRow("context 0") << 0 << true;
    QTest::newRow("negative context") << -5 << true;
    QTest::newRow("no help system") << 77 << false;
}

// Nápověda hands the stored context to the help system and leaves the box open.
void MessageFormTest::help()
{
    QFETCH(int, context);
    QFETCH(bool, withHook);

    std::vector<std::int32_t> asked;
    if (withHook)
        MessagesCZ::SetHelpHook([&asked](std::int32_t c) { asked.push_back(c); });
    ModalDriver driver;
    driver.Click(QStringLiteral("&Nápověda"));
    driver.Click(QStringLiteral("&OK"));

    QCOMPARE(MessagesCZ::ShowMessageForm("Text", MessageKind::Information,
                                         MessageButtons::OK | MessageButtons::Help, context),
             ModalResult::OK);
    QCOMPARE(driver.Boxes().size(), 2);
    QCOMPARE(Errors(driver), QStringList());
    QCOMPARE(asked, withHook ? std::vector<std::int32_t>{context} : std::vector<std::int32_t>{});
    QCOMPARE(MessagesCZ::HelpContextId, context);

    // Every call stores its context, with or without a help button.
    driver.Close();
    MessagesCZ::ShowMessageForm("Text", MessageKind::Information, MessageButtons::OK, context + 1);
    QCOMPARE(MessagesCZ::HelpContextId, context + 1);
}

void MessageFormTest::textLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("widerThanLimit");

    QTest::newRow("empty") << "" << 4 << 1 << false;
    QTest::newRow("empty, no button") << "" << 0 << 1 << false;
    QTest::newRow("CR, LF and CR LF") << "a\rb\nc\r\nd" << 4 << 4 << false;
    QTest::newRow("blank lines")
        << "Provedené změny jsou nevratné !!!\r\rJejich nesprávné zadání může způsobit "
           "nefunkčnost celého programu !\r\rChcet přesto pokračovat ?"
        << 3 << 5 << false;
    // As many words as the limit holds, then the next line.
    const QFontMetrics metrics(MessagesCZ::FormFont(1.0));
    const int wordsPerLine =
        (TextWidthLimit() + metrics.horizontalAdvance(' ')) / metrics.horizontalAdvance("slovo ");
    const int wordLines = (150 + wordsPerLine - 1) / wordsPerLine;
    QTest::newRow("words break at the limit")
        << QString("slovo ").repeated(150) << 4 << wordLines << false;
    QTest::newRow("a long word passes the limit") << QString(150, 'W') << 4 << 1 << true;
    QTest::newRow("words, then a long word")
        << QString("slovo ").repeated(150) + QString(150, 'W') << 4 << wordLines + 1 << true;
}

// The box applies the layout to what its label measures.
void MessageFormTest::textLayout()
{
    QFETCH(QString, text);
    QFETCH(int, buttons);
    QFETCH(int, lines);
    QFETCH(bool, widerThanLimit);

    TMessageForm form;
    form.Prepare(text, MessageKind::Warning, static_cast<MessageButtons>(buttons));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QRect label = form.Label1->geometry();
    QCOMPARE(label.topLeft(), QPoint(56, 16));
    QCOMPARE(label.height(), 13 * lines);
    QCOMPARE(label.width() > TextWidthLimit(), widerThanLimit);
    QCOMPARE(form.size(), QSize(std::max(label.width() + 64, 155), label.height() + 81));
    if (static_cast<MessageButtons>(buttons) == MessageButtons::OK)
        QCOMPARE(form.BitBtn3->pos(), QPoint((form.width() - 85) / 2, form.height() - 35));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect outer = form.frameGeometry();
    QCOMPARE(outer.left(), std::max((screen.width() - outer.width()) / 2, 0));
    QCOMPARE(outer.top(), std::max((screen.height() - outer.height()) / 2, 0));
    if (widerThanLimit)
        QCOMPARE(outer.left(), 0);

    // The lines are drawn as they were measured, down to the last one.
    if (!text.isEmpty()) {
        const QImage drawn = form.Label1->grab().toImage();
        bool inkInLastLine = false;
        for (int y = drawn.height() - 13; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                inkInLastLine = inkInLastLine || qGray(drawn.pixel(x, y)) < 100;
        }
        QVERIFY(inkInLastLine);
    }
}

// "&" is not drawn and underlines the next character; "&&" draws one ampersand.
void MessageFormTest::ampersands()
{
    TMessageForm form;
    const auto measure = [&form](const QString& text) {
        form.Label1->setText(text);
        const QSize size = form.Label1->Measure(TextWidthLimit());
        form.Label1->resize(size);
        return std::make_pair(size, form.Label1->grab().toImage());
    };
    const auto [marked, markedImage] = measure(QStringLiteral("&Ano"));
    const auto [plain, plainImage] = measure(QStringLiteral("Ano"));
    QCOMPARE(marked, plain);
    QVERIFY(markedImage != plainImage);

    const QSize doubled = measure(QStringLiteral("A&&no")).first;
    const QSize oneAmpersand =
        form.Label1->fontMetrics()
            .boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, QStringLiteral("A&no"))
            .size();
    QCOMPARE(doubled, oneAmpersand);
}

// A screen reader names the box and its picture by its title and reads the message as shown, from
// the label and as the box's description; the buttons by their captions.
void MessageFormTest::screenReadersHearTheBox()
{
    TMessageForm form;
    form.Prepare(QStringLiteral("Soubor \"A&&B\" nelze &načíst...\r\rDruhý\r\nřádek"),
                 MessageKind::Error, MessageButtons::OK | MessageButtons::Abort);
    const QString spoken = QStringLiteral("Soubor \"A&B\" nelze načíst...\n\nDruhý\nřádek");

    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&form);
    QCOMPARE(box->role(), QAccessible::Dialog);
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Chyba"));
    QCOMPARE(box->text(QAccessible::Description), spoken);
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(form.Label1);
    QCOMPARE(text->role(), QAccessible::StaticText);
    QCOMPARE(text->text(QAccessible::Name), spoken);
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(form.Image2);
    QCOMPARE(picture->role(), QAccessible::Graphic);
    QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("Chyba"));
    QCOMPARE(QAccessible::queryAccessibleInterface(form.BitBtn3)->text(QAccessible::Name),
             QStringLiteral("OK"));
    QCOMPARE(QAccessible::queryAccessibleInterface(form.BitBtn5)->text(QAccessible::Name),
             QStringLiteral("Přerušit"));
}

// The driver itself: a box it has no answer for, or whose button is missing, is closed as from
// its close box and reported, so that a test cannot hang.
void MessageFormTest::unansweredBoxesAreClosed()
{
    ModalDriver driver;
    driver.Click(QStringLiteral("&Storno"));
    QCOMPARE(MessagesCZ::ShowMessageForm("First", MessageKind::Error, MessageButtons::OK, 0),
             ModalResult::Cancel);
    QCOMPARE(MessagesCZ::ShowMessageForm("Second", MessageKind::Error, MessageButtons::OK, 0),
             ModalResult::Cancel);

    QCOMPARE(driver.Boxes().size(), 2);
    QCOMPARE(driver.Boxes()[0].text, QStringLiteral("First"));
    QCOMPARE(driver.Boxes()[0].error, QStringLiteral("no visible button \"&Storno\""));
    QCOMPARE(driver.Boxes()[1].text, QStringLiteral("Second"));
    QCOMPARE(driver.Boxes()[1].error, QStringLiteral("no answer queued"));
}

// A box shown while the main form is still being built is the only window; closing it must not
// end the program's message loop.
void MessageFormTest::closingTheOnlyWindowKeepsTheProgram()
{
    ModalDriver driver;
    driver.Close();
    QTimer::singleShot(0, [] {
        MessagesCZ::ShowMessageForm("Text", MessageKind::Error, MessageButtons::OK, 0);
        QTimer::singleShot(100, [] { QCoreApplication::exit(7); });
    });
    QCOMPARE(QCoreApplication::exec(), 7);
}

QTEST_MAIN(MessageFormTest)
#include "MessageFormTest.moc"
