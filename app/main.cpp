#include "FormFont.h"
#include "Platform.h"
#include "TForm1.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt ends the process with abort() when no display can be opened; say so in one line instead.
void ReportMissingDisplay(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg)
        return; // the platform plugin's warnings lead up to the fatal message
    std::fprintf(stderr, "dbsetup: cannot open a window, no display is available (%s)\n",
                 qPrintable(message.section(QLatin1Char('.'), 0, 0)));
    std::_Exit(EXIT_FAILURE);
}

} // namespace

int main(int argc, char* argv[])
{
    const QtMessageHandler previousHandler = qInstallMessageHandler(ReportMissingDisplay);
    // Each screen's own scaling, 125 % and 175 % included, not rounded to a whole ratio: the
    // windows are drawn for it, each text in the font of its ratio (FormFont).
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    qInstallMessageHandler(previousHandler);

    MessagesCZ::InstallFormFontSubstitutes();
    // Message boxes can be the only window while the form is still being created; only the
    // form's closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!ProgramFolderUsable())
        return EXIT_FAILURE;

    TForm1 Form1(platform::ProgramArguments(argc, argv));
    QObject::connect(&Form1, &QDialog::finished, &application, &QApplication::quit);
    Form1.show();
    application.exec();
    return 0;
}
