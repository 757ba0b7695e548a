#include "widgets/FileErrors.h"

#include "widgets/Seams.h"

#include <QDir>

namespace tavix {

void reportSaveError(const QString &path, const QString &error)
{
    seams::messageBoxes().message(QStringLiteral("Sorry, the file \"%1\" could not be saved!  %2")
                                      .arg(QDir::toNativeSeparators(path), error));
}

void reportReadError(const QString &path, const QString &error)
{
    seams::messageBoxes().message(QStringLiteral("Sorry, the file \"%1\" could not be read!  %2  "
                                                 "Tavix will leave it as it is.")
                                      .arg(QDir::toNativeSeparators(path), error));
}

} // namespace tavix
