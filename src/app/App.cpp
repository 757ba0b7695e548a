#include "app/App.h"

#include "catalogue/Window1.h"
#include "prefs/prefModule.h"

namespace tavix {

App::App(QObject *parent) : QObject(parent) {}

void App::Event_Open()
{
    prefModule::loadPrefs();
    Window1::instance()->show();
}

} // namespace tavix
