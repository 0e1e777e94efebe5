// A second yardstick: the bare window with one line of text, so that the font system is started
// as in every window that shows text. Set against it, dbsetup's start shows its own cost.

#include "QuitOnFirstPaint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Nastavení databáze"));
    window.resize(327, 310);
    new QuitOnFirstPaint(window);
    window.show();
    return application.exec();
}
