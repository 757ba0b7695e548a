#include "widgets/FileErrors.h"

#include "widgets/Seams.h"

#include <QDir>
#include <QSet>

namespace tavix {

namespace {

int g_actionDepth = 0;
QSet<QString> g_reportedPaths;

// Shows one report about path, unless the action under way has told of it.
void report(const QString &path, const QString &text, const QString &error)
{
    if (g_actionDepth > 0) {
        if (g_reportedPaths.contains(path))
            return;
        g_reportedPaths.insert(path);
    }
    seams::messageBoxes().message(text.arg(QDir::toNativeSeparators(path), error));
}

} // namespace

OneReportPerFile::OneReportPerFile()
{
    ++g_actionDepth;
}

OneReportPerFile::~OneReportPerFile()
{
    if (--g_actionDepth == 0)
        g_reportedPaths.clear();
}

void reportSaveError(const QString &path, const QString &error)
{
    report(path, QStringLiteral("Sorry, the file \"%1\" could not be saved!  %2"), error);
}

void reportReadError(const QString &path, const QString &error)
{
    report(path,
           QStringLiteral("Sorry, the file \"%1\" could not be read!  %2  "
                          "Tavix will leave it as it is."),
           error);
}

void reportFolderError(const QString &path, const QString &error)
{
    report(path, QStringLiteral("Sorry, the folder \"%1\" could not be made!  %2"), error);
}

} // namespace tavix
