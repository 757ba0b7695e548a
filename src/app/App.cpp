#include "app/App.h"

#include "catalogue/Window1.h"
#include "prefs/prefModule.h"

#include <QApplication>

namespace tavix {

App::App(QObject *parent) : QObject(parent) {}

void App::Event_Open()
{
    // The program ends through quitApplication() alone, which closes hidden
    // windows too; hiding the last visible window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    prefModule::loadPrefs();
    Window1::instance()->show();
}

} // namespace tavix
