// Opens a Topic the way the user does (the Topics window, its row selected,
// "Use") and prints the process's peak resident memory once the Specific
// Topic window's list has been painted: "VmHWM <kB>".

#include "PaintWatch.h"

#include "catalogue/Window1.h"
#include "core/RowTableModel.h"
#include "prefs/prefModule.h"
#include "widgets/RowListView.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TOPIC\n", argv[0]);
        return 2;
    }
    const QString topic = QString::fromLocal8Bit(argv[1]);

    tavix::prefModule::loadPrefs();
    tavix::Window1 *topics = tavix::Window1::instance();
    topics->show();
    QCoreApplication::processEvents();
    const tavix::RowTable &catalogue = topics->LB1->rowModel()->rows();
    const int row = catalogue.findRow(0, topic);
    if (row < 0) {
        std::fprintf(stderr, "No Topic %s\n", argv[1]);
        return 2;
    }
    tavix::bench::PaintWatch watch;
    topics->LB1->setListIndex(row);
    topics->UseTopic_Action();
    watch.wait();

    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 2;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            std::printf("VmHWM %lld\n", line.mid(6).trimmed().split(' ').first().toLongLong());
            std::fflush(stdout);
            ::_exit(0);
        }
    }
    return 2;
}
