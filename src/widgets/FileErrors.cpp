/*
 * Builds the texts for failed reads, saves, deletes and folders, and shows them through the
 * message-box seam or, with nobody to answer, writes them to the warning output. A nesting
 * counter, raised and lowered by OneReportPerFile, lets the boxes shown through report() name each
 * path once per action; the set of named paths is emptied when the outermost holder ends.
 */
#include "widgets/FileErrors.h"

#include "core/RowTable.h"
#include "core/TextFile.h"
#include "widgets/Seams.h"

#include <QDebug>
#include <QDir>
#include <QSet>

namespace tavix {

namespace {

// The number of OneReportPerFile objects alive; at zero every report through report() is shown.
int g_actionDepth = 0;
// Paths already reported during the current action; filled only while the depth is above zero.
QSet<QString> g_reportedPaths;

QString saveErrorTemplate()
{
    return QStringLiteral("Sorry, the file \"%1\" could not be saved!  %2");
}

// text must hold %1 for the path, given in native separators, and %2 for the error.
QString reportText(const QString &path, const QString &text, const QString &error)
{
    return text.arg(QDir::toNativeSeparators(path), error);
}

// Shows one report about path, unless the action under way has told of it.
void report(const QString &path, const QString &text, const QString &error)
{
    // Outside any action the path is not remembered, so a second failure of the same file is shown
    // again.
    if (g_actionDepth > 0) {
        if (g_reportedPaths.contains(path))
            return;
        g_reportedPaths.insert(path);
    }
    seams::messageBoxes().message(reportText(path, text, error));
}

} // namespace

OneReportPerFile::OneReportPerFile()
{
    ++g_actionDepth;
}

OneReportPerFile::~OneReportPerFile()
{
    // Only the outermost holder clears: with two nested, the inner one's end leaves the set as it
    // is.
    if (--g_actionDepth == 0)
        g_reportedPaths.clear();
}

void reportSaveError(const QString &path, const QString &error)
{
    report(path, saveErrorTemplate(), error);
}

QString saveErrorText(const QString &path, const QString &error)
{
    return reportText(path, saveErrorTemplate(), error);
}

void rescueUnsaved(const QString &baseName, const QString &path, const QString &error,
                   const RowTable &rows)
{
    const QString rescue =
        writeRescueFile(baseName, [&rows](QIODevice &file) { return rows.writeTabText(file); });
    // An empty rescue path means writeRescueFile wrote nothing, and the warning says so.
    const QString where = rescue.isEmpty()
                              ? QStringLiteral("It could not be written anywhere else either.")
                              : QStringLiteral("What it was to hold is in \"%1\".")
                                    .arg(QDir::toNativeSeparators(rescue));
    qWarning().noquote() << saveErrorText(path, error) << where;
}

void reportReadError(const QString &path, const QString &error)
{
    report(path,
           QStringLiteral("Sorry, the file \"%1\" could not be read!  %2  "
                          "Tavix will leave it as it is."),
           error);
}

QString keptElsewhereText(const QString &path, const QString &keptAs)
{
    return QStringLiteral("Sorry, the file \"%1\" was changed by another program while Tavix "
                          "held changes of its own!  The other program's version was kept as "
                          "\"%2\".  Tavix's version was saved in \"%1\".")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(keptAs));
}

void reportKeptElsewhere(const QString &path, const QString &keptAs)
{
    // This report does not go through report(), so it is shown even for a path already told of
    // during the action.
    if (seams::isUnattended())
        qWarning().noquote() << keptElsewhereText(path, keptAs);
    else
        seams::messageBoxes().message(keptElsewhereText(path, keptAs));
}

QString keptAsideText(const QString &path, const QString &keptAs)
{
    return QStringLiteral("Sorry, the file \"%1\" was already there, with rows of its own!  "
                          "It was kept as \"%2\".")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(keptAs));
}

void reportKeptAside(const QString &path, const QString &keptAs)
{
    if (seams::isUnattended())
        qWarning().noquote() << keptAsideText(path, keptAs);
    else
        seams::messageBoxes().message(keptAsideText(path, keptAs));
}

void reportDeleteError(const QString &path, const QString &error)
{
    report(path,
           QStringLiteral("Sorry, the file \"%1\" could not be moved to the trash or kept "
                          "aside!  %2  Its rows are still in it."),
           error);
}

void reportFolderError(const QString &path, const QString &error)
{
    report(path, QStringLiteral("Sorry, the folder \"%1\" could not be made!  %2"), error);
}

} // namespace tavix
