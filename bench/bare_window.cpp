// The reference for start-up: a bare Qt Widgets program that shows one empty
// window, timed with the same probe as the program.

#include "app/StartupProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    tavix::installStartupProbe();
    QWidget window;
    window.resize(600, 280);
    window.show();
    return QApplication::exec();
}
