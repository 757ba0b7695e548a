#include "core/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
    if (info.exists())
        return FileResult::failure(QStringLiteral("%1 is a file, not a folder.").arg(path));
    if (!QDir().mkpath(path))
        return FileResult::failure(QStringLiteral("The folder %1 could not be created.").arg(path));
    return {};
}

} // namespace tavix
