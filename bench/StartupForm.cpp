// dbsetup's start up to the settings dialog on screen, as gui/main.cpp does it, quitting once the
// dialog is painted. The settings are read from bench_startup_form.ini next to this program.

#include "FormFont.h"
#include "Platform.h"
#include "QuitOnFirstPaint.h"
#include "TForm1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    MessagesCZ::InstallFormFontSubstitutes();
    QApplication::setQuitOnLastWindowClosed(false);
    TForm1 Form1(platform::ProgramArguments(argc, argv));
    new QuitOnFirstPaint(Form1);
    Form1.show();
    return application.exec();
}
