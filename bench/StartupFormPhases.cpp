// dbsetup's start on Windows as bench_startup_form makes it, in phases that --until ends at
// (StartupPhases.h); the last phase is the whole start, up to the dialog on screen.

#include "FormFont.h"
#include "Platform.h"
#include "QuitOnFirstPaint.h"
#include "StartupPhases.h"
#include "TForm1.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

int main(int argc, char* argv[])
{
    StartupPhases phases(argc, argv);
    QApplication application(argc, argv);
    phases.Reached("QApplication created: platform plugin, screens, theme");
    // What the dialog's creation would do first anyway, each on its own to be measured.
    QApplication::style();
    phases.Reached("style created");
    MessagesCZ::InstallFormFontSubstitutes();
    QFontMetrics(MessagesCZ::FormFont(1)).height();
    phases.Reached("form font loaded: font database");
    QApplication::setQuitOnLastWindowClosed(false);
    TForm1 Form1(platform::ProgramArguments(argc, argv));
    phases.Reached("dialog created, settings read");
    new QuitOnFirstPaint(Form1);
    Form1.show();
    phases.Reached("dialog shown: its window made");
    application.exec();
    phases.Reached("dialog painted and on screen");
    return 0;
}
