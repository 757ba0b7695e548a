#include "app/App.h"
#include "app/FirstPaint.h"
#include "app/QuitSignals.h"
#include "app/StartLock.h"
#include "app/StartupProbe.h"
#include "catalogue/CatalogueFile.h"
#include "core/DataFolder.h"
#include "core/InstanceLock.h"
#include "core/TextFile.h"
#include "records/RecordFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

namespace {

// The names of the files Tavix saves in the data folder: only their
// temporary files can be Tavix's own leftovers.
QStringList savedFileNames()
{
    QStringList names{QString::fromLatin1(tavix::CatalogueFileName),
                      QString::fromLatin1(tavix::PrefsFileName)};
    const QStringList topics = tavix::catalogueTopicNames();
    for (const QString &topic : topics) {
        if (const QString path = tavix::recordFilePath(topic, &topics); !path.isEmpty())
            names.append(QFileInfo(path).fileName());
    }
    return names;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    tavix::installStartupProbe();
    QApplication::setApplicationName(QStringLiteral("Tavix"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.tavix"));
    // Decoding the icon's eight pictures takes about a tenth of the start-up:
    // the window shows first, the icon follows.
    tavix::afterFirstPaint([] {
        QIcon icon;
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            icon.addFile(QStringLiteral(":/icons/tavix-%1.png").arg(size));
        QApplication::setWindowIcon(icon);
    });

    // Two copies on one data folder would overwrite each other's saves. When
    // the lock cannot be made at all (no usable data folder), the windows say
    // what they cannot read or save.
    tavix::InstanceLock lock;
    if (!tavix::takeStartLock(lock))
        return 1;
    // A save killed halfway leaves its temporary file; holding the lock, no
    // other copy can be saving into that file now.
    if (lock.isHeld())
        tavix::removeSaveLeftovers(tavix::dataFolderPath(), savedFileNames);
    if (const QString error = tavix::QuitSignals::install(); !error.isEmpty()) {
        // Every other way of ending still saves, so the program runs on; only
        // an ending by the system would now skip the saves.
        qWarning().noquote() << "Tavix cannot save when the system ends it:" << error;
    }

    tavix::App app;
    QTimer::singleShot(0, &app, &tavix::App::Event_Open);
    return QApplication::exec();
}
