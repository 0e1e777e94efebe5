// Shows the two boxes the settings form shows most and saves a picture of each, for a look by eye
// on a real display (not a test):
//     xvfb-run -a -s "-screen 0 1024x768x24" message_screenshots /tmp
#include "Cp1250.h"
#include "FormFont.h"
#include "MessagesCZ.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

namespace {

// Saves the screen under the active box, a few pixels around it included, then closes it.
void Capture(const QString& file)
{
    QTimer::singleShot(500, [file] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        const QRect area = box->frameGeometry().adjusted(-4, -4, 4, 4);
        box->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file);
        box->close();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    MessagesCZ::InstallFormFontSubstitutes();
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());

    Capture(folder.filePath(QStringLiteral("message-warning.png")));
    // The confirmation before the settings are written, in code page 1250.
    MessagesCZ::ShowMessageForm(
        "Provedené změny jsou nevratné !!!\r\r"
        "Jejich nesprávné zadání může způsobit nefunkčnost celého programu !\r\r"
        "Chcet přesto pokračovat ?"_cp1250,
        MessageKind::Warning, MessageButtons::Yes | MessageButtons::No, 0);
    Capture(folder.filePath(QStringLiteral("message-error.png")));
    MessagesCZ::ShowMessageForm("Nebyl zadán název databáze..."_cp1250, MessageKind::Error,
                                MessageButtons::OK, 0);
    return 0;
}
