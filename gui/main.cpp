#include "FormFont.h"
#include "GuardedRun.h"
#include "Platform.h"
#include "TForm1.h"

#include <QApplication>
#include <cstdlib>
#include <exception>

namespace {

// The settings dialog, from its start to its closing.
int RunSettingsDialog(int argc, char* argv[])
{
    MessagesCZ::InstallFormFontSubstitutes();
    // Message boxes can be the only window while the form is still being created; only the
    // form's closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!ProgramFolderUsable())
        return EXIT_FAILURE;

    TForm1 Form1(platform::ProgramArguments(argc, argv));
    if (Form1.RestartedAsAdministrator())
        return EXIT_SUCCESS;
    QObject::connect(&Form1, &QDialog::finished, qApp, &QApplication::quit);
    Form1.show();
    QApplication::exec();
    if (Form1.SaveException())
        std::rethrow_exception(Form1.SaveException());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Each screen's own scaling, 125 % and 175 % included, not rounded to a whole ratio: the
    // windows are drawn for it, each text in the font of its ratio (FormFont).
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    return GuardedRun(argc, argv, [argc, argv] { return RunSettingsDialog(argc, argv); });
}
