// The references for start-up, timed with the same probe as the program: a
// bare Qt Widgets program that shows one empty window; (built with
// TAVIX_ONE_LABEL) the same window showing one line of text, which is what
// it costs Qt to set up its fonts; and (built with TAVIX_MENU_WINDOW as
// well) that window with a menu bar, in a program linked to the Qt
// libraries Tavix needs for printing and the update check.

#include "app/StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#ifdef TAVIX_MENU_WINDOW
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QPrintDialog>
#endif

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    tavix::installStartupProbe();
    QWidget window;
    window.resize(600, 280);
#ifdef TAVIX_ONE_LABEL
    QLabel label(QStringLiteral("Topics Window"), &window);
    label.move(20, 20);
#endif
#ifdef TAVIX_MENU_WINDOW
    QMenuBar menuBar(&window);
    menuBar.addMenu(QStringLiteral("File"));
    // Only so that the program needs both libraries, as Tavix does.
    const void *volatile network = &QNetworkAccessManager::staticMetaObject;
    const void *volatile printing = &QPrintDialog::staticMetaObject;
    (void)network;
    (void)printing;
#endif
    window.show();
    return QApplication::exec();
}
