// The yardstick for dbsetup's start: a Qt program that shows an empty window of the settings
// dialog's size and quits once it is painted.

#include "QuitOnFirstPaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(327, 310);
    new QuitOnFirstPaint(window);
    window.show();
    return application.exec();
}
