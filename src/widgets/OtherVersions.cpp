#include "widgets/OtherVersions.h"

#include "core/SyncCopies.h"
#include "core/TextFile.h"
#include "widgets/FileErrors.h"
#include "widgets/Seams.h"

#include <QFileInfo>
#include <QSet>

namespace tavix {

namespace {

// A version left alone is told of once a run: it stays there, and every
// "Use" would tell of it again.
QSet<QString> &toldOf()
{
    static QSet<QString> paths;
    return paths;
}

} // namespace

void OtherVersions::offer() const
{
    if (seams::isUnattended() || filePath.isEmpty())
        return;
    const QFileInfo file(filePath);
    const SyncCopies versions = SyncCopies::find(file.fileName(), file.absolutePath(), topicNames);
    const auto found = [&](const QString &path) -> QString {
        return QStringLiteral("Another version of ") + of + QStringLiteral(" was found: \"") +
               QFileInfo(path).fileName() + QStringLiteral("\"");
    };
    const auto leaveAlone = [&](const QString &path, const QString &reason) {
        if (toldOf().contains(path))
            return;
        toldOf().insert(path);
        seams::messageBoxes().message(found(path) + QStringLiteral(", but it was left alone. ") +
                                      reason);
    };

    for (const SyncCopies::Refused &refused : versions.refused) {
        if (!stillShown())
            return;
        leaveAlone(refused.path, SyncCopies::reason(refused.why));
    }
    for (const QString &path : versions.paths) {
        if (!stillShown())
            return;
        const Loaded<RowTable> version = read(path);
        if (!version.result.ok()) {
            leaveAlone(path, SyncCopies::reason(SyncCopies::Refusal::Unreadable));
            continue;
        }
        // Against the list as it is now: rows taken from an earlier version count.
        const RowTable rows = missing(version.value);
        if (rows.isEmpty())
            continue;
        const QString question = found(path) + QStringLiteral(". It holds ") +
                                 QString::number(rows.rowCount()) + QStringLiteral(" ") + units +
                                 QStringLiteral(" that ") + holder +
                                 QStringLiteral(" does not have. Add them?");
        if (!seams::messageBoxes().ask(question, QStringLiteral("Add Rows"),
                                       QStringLiteral("Not Now")))
            continue;
        if (!stillShown())
            return;
        // A save that failed has been told; the version keeps the rows.
        if (!addAndSave(rows))
            return;
        if (const FileResult moved = moveToTrashOrKeepAside(path, topicNames); !moved.ok())
            reportDeleteError(path, moved.error());
    }
}

} // namespace tavix
