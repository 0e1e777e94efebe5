// The windows follow the scaling of their screen: moved to a monitor of another scaling, they take
// the font of its device pixel ratio and lay themselves out again, and back. The offscreen
// platform stands in for the monitors, one screen for each scaling, configured as Windows reports
// them: a logical DPI over the base of 96.
#include "FormFont.h"
#include "MessageLayout.h"
#include "ProgramIniFixture.h"
#include "TForm1.h"
#include "TMessageForm.h"
#include "TSpinEdit.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

namespace {

const int kScreenDpis[] = {96, 120, 144, 168, 192};

QString ScreenName(int dpi)
{
    return QString::number(dpi * 100 / 96) + QLatin1Char('%');
}

QScreen* ScreenOf(int dpi)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == ScreenName(dpi))
            return screen;
    }
    return nullptr;
}

// The platform's configuration: the screens side by side, each 1024 by 768 logical pixels.
QByteArray ScreensConfiguration()
{
    QJsonArray screens;
    int left = 0;
    for (const int dpi : kScreenDpis) {
        const int width = 1024 * dpi / 96;
        screens.append(QJsonObject{{"name", ScreenName(dpi)},
                                   {"x", left},
                                   {"y", 0},
                                   {"width", width},
                                   {"height", 768 * dpi / 96},
                                   {"logicalDpi", dpi}});
        left += width;
    }
    return QJsonDocument(QJsonObject{{"screens", screens}}).toJson();
}

// As Windows does for a window dragged onto another monitor; the window reacts once the events
// of the change are handled.
void MoveTo(QWidget& window, int dpi)
{
    window.windowHandle()->setScreen(ScreenOf(dpi));
}

QRect InWindow(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The labels that do not show their whole text, or end less than a gap before their control.
QStringList LabelsCutOff(const TForm1& form)
{
    const struct
    {
        QLabel* label;
        QWidget* control;
    } pairs[] = {{form.Label1, form.Edit1},     {form.Label2, form.Edit2},
                 {form.Label3, form.Edit3},     {form.Label4, form.Edit4},
                 {form.Label5, form.SpinEdit1}, {form.Label6, form.SpinEdit1},
                 {form.Label7, form.SpinEdit2}};
    QStringList cut;
    for (const auto& p : pairs) {
        if (p.label->width() < p.label->sizeHint().width() ||
            InWindow(p.label).right() + 6 >= InWindow(p.control).left())
            cut.append(p.label->text());
    }
    return cut;
}

QList<QRect> ControlGeometries(const TForm1& form)
{
    QList<QRect> geometries = {QRect(QPoint(), form.size())};
    for (const QWidget* control : form.findChildren<QWidget*>())
        geometries.append(InWindow(control));
    return geometries;
}

// Whether the lowest line of the label's text is drawn, at the window's ratio.
bool LastLineDrawn(MessageLabel& label)
{
    const QImage drawn = label.grab().toImage();
    const int lineHeight = qCeil(label.fontMetrics().height() * drawn.devicePixelRatio());
    for (int y = drawn.height() - lineHeight; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (qGray(drawn.pixel(x, y)) < 100)
                return true;
        }
    }
    return false;
}

} // namespace

class ScaleWatcherTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void formFollowsItsScreen_data();
    void formFollowsItsScreen();
    void messageBoxFollowsItsScreen_data();
    void messageBoxFollowsItsScreen();
};

void ScaleWatcherTest::initTestCase()
{
    QCOMPARE(QGuiApplication::screens().size(), std::size(kScreenDpis));
    QCOMPARE(QGuiApplication::primaryScreen()->name(), ScreenName(96));
    // Two fonts of other widths, so that a layout made in the wrong one shows: the form's labels
    // are wider in the second than the form's design has room for.
    QFont::insertSubstitution(MessagesCZ::kFormFontFamily, QStringLiteral("DejaVu Sans Condensed"));
    QFont::insertSubstitution(MessagesCZ::kScalableFormFontFamily, QStringLiteral("DejaVu Sans"));
}

void ScaleWatcherTest::formFollowsItsScreen_data()
{
    QTest::addColumn<int>("dpi");
    for (const int dpi : kScreenDpis) {
        if (dpi != 96)
            QTest::newRow(qPrintable(ScreenName(dpi))) << dpi;
    }
}

void ScaleWatcherTest::formFollowsItsScreen()
{
    QFETCH(int, dpi);
    ProgramIniFixture files;
    files.WriteProgramIni("Bin=1\r\n");
    TForm1 form({});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QList<QRect> atDesignRatio = ControlGeometries(form);
    QCOMPARE(form.font().family(), MessagesCZ::kFormFontFamily);

    MoveTo(form, dpi);
    QTRY_COMPARE(form.font().family(), MessagesCZ::kScalableFormFontFamily);
    QCOMPARE(form.devicePixelRatio(), dpi / 96.0);
    QCOMPARE(form.Label7->font(), form.font());
    QVERIFY(form.GroupBox1->font().bold());
    QVERIFY(!form.Label1->font().bold());
    QCOMPARE(LabelsCutOff(form), QStringList());
    QVERIFY(ControlGeometries(form) != atDesignRatio);

    MoveTo(form, 96);
    QTRY_COMPARE(form.font().family(), MessagesCZ::kFormFontFamily);
    QCOMPARE(ControlGeometries(form), atDesignRatio);
    form.close();
}

void ScaleWatcherTest::messageBoxFollowsItsScreen_data()
{
    formFollowsItsScreen_data();
}

void ScaleWatcherTest::messageBoxFollowsItsScreen()
{
    QFETCH(int, dpi);
    TMessageForm box;
    box.Prepare(
        QStringLiteral("Provedené změny jsou nevratné !!!\r\rJejich nesprávné zadání může "
                       "způsobit nefunkčnost celého programu !\r\rChcet přesto pokračovat ?"),
        MessageKind::Warning, MessageButtons::Yes | MessageButtons::No);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QSize atDesignRatio = box.Label1->size();

    MoveTo(box, dpi);
    QTRY_COMPARE(box.font().family(), MessagesCZ::kScalableFormFontFamily);
    // Measured in the font it is now drawn in, and the box sized around it.
    const int limit = box.screen()->geometry().width();
    QCOMPARE(box.Label1->size(), box.Label1->Measure(MessageLayout::TextWidthLimit(limit)));
    QVERIFY(box.Label1->width() > atDesignRatio.width());
    QCOMPARE(box.size(), QSize(box.Label1->width() + 64, box.Label1->height() + 81));
    QCOMPARE(box.BitBtn1->y(), box.height() - 35);
    QVERIFY(LastLineDrawn(*box.Label1));

    MoveTo(box, 96);
    QTRY_COMPARE(box.font().family(), MessagesCZ::kFormFontFamily);
    QCOMPARE(box.Label1->size(), atDesignRatio);
    box.close();
}

int main(int argc, char* argv[])
{
    // The platform reads its screens from a file named in its argument, before the application
    // exists. Qt reads that argument as Latin-1, so the file is named relative to the current
    // folder, whatever letters the temporary folder's path holds.
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    if (!QDir::setCurrent(folder.path()))
        qFatal("cannot enter %s", qPrintable(folder.path()));
    QFile file(QStringLiteral("screens.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(ScreensConfiguration()) < 0)
        qFatal("cannot write the screens' configuration");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");

    QApplication application(argc, argv);
    QDir::setCurrent(previous);
    ScaleWatcherTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScaleWatcherTest.moc"
