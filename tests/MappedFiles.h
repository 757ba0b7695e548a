#pragma once

#include "core/MappedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>

// Whether a big file in this folder is mapped rather than read: the system
// grants leases there, on a local file system.
inline bool filesAreMappedIn(const QString &folder)
{
    QFile probe(folder + QStringLiteral("/.lease-probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    const bool leases =
        probe.open(QIODevice::ReadOnly) && ::fcntl(probe.handle(), F_SETLEASE, F_RDLCK) == 0;
    probe.close();
    probe.remove();
    return leases && tavix::MappedFile::isLocalFileSystem(folder);
}

// A folder for temporary files where big files are mapped: the system's
// temporary folder, else the shared memory folder (where the temporary
// folder is on an overlay, as in many containers); empty where neither is.
inline QString mappingTemporaryFolder()
{
    for (const QString &folder : {QDir::tempPath(), QStringLiteral("/dev/shm")}) {
        if (QFileInfo(folder).isWritable() && filesAreMappedIn(folder))
            return folder;
    }
    return {};
}

// Whether this process holds the file open.
inline bool isHeldOpen(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    const QStringList names = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (QFile::symLinkTarget(fds.filePath(name)) == canonical)
            return true;
    }
    return false;
}

// Whether any of this process's memory is mapped from the file; where the
// process's list of mappings cannot be read, it may be, so true.
inline bool isMapped(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return !maps.open(QIODevice::ReadOnly) ||
           maps.readAll().contains(QFile::encodeName(QFileInfo(path).canonicalFilePath()));
}
