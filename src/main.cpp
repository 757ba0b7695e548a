/*
 * Starts the Qt application, names it, gives its windows an icon in eight sizes, and runs
 * App::Event_Open once the event loop is running.
 */
#include "app/App.h"
#include "app/StartupProbe.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    tavix::installStartupProbe();
    QApplication::setApplicationName(QStringLiteral("Tavix"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.tavix"));
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tavix-%1.png").arg(size));
    QApplication::setWindowIcon(icon);
    tavix::App app;
    // A zero-delay timer defers the call until exec() has started the loop.
    QTimer::singleShot(0, &app, &tavix::App::Event_Open);
    return QApplication::exec();
}
