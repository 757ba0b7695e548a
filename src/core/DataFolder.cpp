/*
 * Forms the data folder's path anew from the generic config location at each call, and creates
 * that folder, with any missing parents, when it is absent; a failure comes back as a FileResult
 * carrying the system's own message.
 */
#include "core/DataFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>

namespace tavix {

QString dataFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tavix");
}

QString dataFilePath(const QString &fileName)
{
    return dataFolderPath() + QLatin1Char('/') + fileName;
}

FileResult ensureDataFolder()
{
    const QString path = dataFolderPath();
    const QFileInfo info(path);
    if (info.isDir())
        return {};
    // Something other than a folder already has the name, so creating the folder there cannot
    // work.
    if (info.exists())
        return FileResult::failure(QStringLiteral("%1 is a file, not a folder.").arg(path));
    // QDir::mkpath() keeps the reason to itself; the system's is what the user is told.
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(path).toStdString(), error);
    if (error)
        return FileResult::failure(QString::fromLocal8Bit(error.message()));
    return {};
}

} // namespace tavix
