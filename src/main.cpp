#include "app/App.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavix"));
    tavix::App app;
    QTimer::singleShot(0, &app, &tavix::App::Event_Open);
    return QApplication::exec();
}
