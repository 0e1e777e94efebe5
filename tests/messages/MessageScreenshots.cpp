// Shows the two boxes the settings form shows most and saves a picture of each, for a look by eye
// on a real display (not a test):
//     xvfb-run -a -s "-screen 0 1024x768x24" message_screenshots /tmp
#include "messages/FormFont.h"
#include "messages/MessagesCZ.h"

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
    InstallFormFontSubstitutes();
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());

    Capture(folder.filePath(QStringLiteral("message-warning.png")));
    // The confirmation before the settings are written, in code page 1250.
    ShowMessageForm("Proveden\xE9 zm\xECny jsou nevratn\xE9 !!!\r\r"
                    "Jejich nespr\xE1vn\xE9 zad\xE1n\xED m\xF9\x9E"
                    "e zp\xF9sobit nefunk\xE8nost cel\xE9ho programu !\r\r"
                    "Chcet p\xF8"
                    "esto pokra\xE8ovat ?",
                    MessageKind::Warning, MessageButton::Yes | MessageButton::No, 0);
    Capture(folder.filePath(QStringLiteral("message-error.png")));
    ShowMessageForm("Nebyl zad\xE1n n\xE1zev datab\xE1ze...", MessageKind::Error, MessageButton::OK,
                    0);
    return 0;
}
