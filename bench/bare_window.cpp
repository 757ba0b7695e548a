// The references for start-up, timed with the same probe as the program: a
// bare Qt Widgets program that shows one empty window, and (built with
// TAVIX_ONE_LABEL) the same window showing one line of text, which is what
// it costs Qt to set up its fonts.

#include "app/StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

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
    window.show();
    return QApplication::exec();
}
