#include "widgets/DocumentFile.h"

#include "core/ChangedElsewhere.h"
#include "core/RowMerge.h"
#include "core/RowTableModel.h"
#include "widgets/BusyCursor.h"
#include "widgets/FileErrors.h"
#include "widgets/Seams.h"

#include <QFileInfo>

#include <utility>

namespace tavix {

DocumentFile::DocumentFile(RowTableModel *rows, Kind kind) : m_rows(rows), m_kind(std::move(kind))
{
}

void DocumentFile::read(const std::function<void(RowTable)> &show)
{
    m_readPath = m_kind.path();
    {
        // Until the list holds the rows: the reading and the list's reset are
        // what a big file makes slow.
        const BusyCursor busy(QFileInfo(m_readPath).size() >= BusyCursor::ManyBytes);
        Loaded<RowTable> rows = m_kind.read(m_readPath, &m_stamp);
        m_read = rows.result;
        m_base.reset();
        if (m_read.ok())
            rememberBase(rows.value);
        show(std::move(rows.value));
        m_savedRevision = m_rows->revision();
        m_changesGivenUp = false;
    }
    if (!m_read.ok())
        reportReadError(m_readPath, m_read.error());
}

bool DocumentFile::holdsOwnChanges() const
{
    return m_rows->revision() != m_savedRevision;
}

bool DocumentFile::changedElsewhereOnly() const
{
    // One stat, and only when nothing else rules a new reading out.
    return m_read.ok() && !holdsOwnChanges() && FileStamp::of(m_readPath) != m_stamp;
}

void DocumentFile::rememberBase(const RowTable &rows)
{
    // The copy shares the read bytes with the list; it is the row index that
    // a big file would pay for twice.
    if (m_stamp.size() <= MaxMergedBytes)
        m_base = rows;
    else
        m_base.reset();
}

void DocumentFile::mergeOtherVersion(const QString &path)
{
    if (!m_base || !m_kind.showMerged)
        return;
    const FileStamp onDisk = FileStamp::of(path);
    if (!onDisk.isRegularFile() || !isChangedElsewhere(path, onDisk, m_stamp) ||
        onDisk.size() > MaxMergedBytes)
        return;
    FileStamp theirStamp;
    const Loaded<RowTable> theirs = m_kind.read(path, &theirStamp);
    if (!theirs.result.ok() || !theirStamp.isRegularFile())
        return;
    Merged merged = mergeRows(*m_base, m_rows->rows(), theirs.value, m_kind.names);
    // A version that looks like the remains of a failed write is not merged
    // at all: it is kept aside whole, and the list saved as it is.
    if (looksEmptiedOrCut(*m_base, theirs.value, merged) || endsWithinALine(path))
        return;
    m_kind.showMerged(std::move(merged.rows));
    // Where some row was changed both ways, the list holds ours of it and
    // theirs of the others; the other version is still kept aside whole, as
    // the user is told.
    if (merged.conflict)
        return;
    // The merged rows are saved over the version they hold, which is now
    // what the list and the file both started from; a version written after
    // it was read is still kept aside.
    m_stamp = theirStamp;
    m_base = theirs.value;
}

FileResult DocumentFile::trySave(const QString &path)
{
    // Nothing changed, nothing to write: also no refusal of a file that
    // could not be read, and nothing to rescue.
    if (!holdsOwnChanges())
        return {};
    QString keptAs;
    const FileResult saved = m_read.thenSave(
        [&] {
            const BusyCursor busy(m_rows->rowCount() >= BusyCursor::ManyRows);
            mergeOtherVersion(path);
            const MindfulSave mindful = saveMindingOthers(
                path, m_stamp, holdsOwnChanges(), m_kind.topicNames, [&](const FileStamp &onDisk) {
                    return m_kind.write(path, m_rows->rows(), onDisk);
                });
            keptAs = mindful.keptAs;
            if (mindful.result.ok()) {
                m_savedRevision = m_rows->revision();
                rememberBase(m_rows->rows());
            }
            return mindful.result;
        },
        m_kind.unreadRefusal);
    if (!keptAs.isEmpty())
        reportKeptElsewhere(path, keptAs);
    return saved;
}

void DocumentFile::tellUnsaved(const QString &path, const QString &error)
{
    if (!seams::isUnattended()) {
        reportSaveError(path, error);
        return;
    }
    // Nobody can be asked, and the rows would end with the program. The same
    // rows, failing again on the way out, are not rescued twice.
    if (m_rescued && m_rescuedRevision == m_rows->revision())
        return;
    rescueUnsaved(m_kind.rescueName(), path, error, m_rows->rows());
    m_rescued = true;
    m_rescuedRevision = m_rows->revision();
}

void DocumentFile::save()
{
    const QString path = m_kind.path();
    // With no file shown there is nothing to write.
    if (path.isEmpty())
        return;
    if (const FileResult saved = trySave(path); !saved.ok())
        tellUnsaved(path, saved.error());
}

void DocumentFile::saveBeforeLeaving()
{
    while (!m_changesGivenUp) {
        const QString path = m_kind.path();
        if (path.isEmpty())
            return;
        const FileResult saved = trySave(path);
        if (saved.ok())
            return;
        // Trying again cannot help a file that was never read, nor anyone
        // away; and where nothing was changed there is nothing to give up.
        if (seams::isUnattended() || !m_read.ok() || !holdsOwnChanges()) {
            tellUnsaved(path, saved.error());
            return;
        }
        m_changesGivenUp = seams::messageBoxes().choose(saveErrorText(path, saved.error()),
                                                        QStringLiteral("Try Again"),
                                                        QStringLiteral("Discard Changes"));
    }
}

} // namespace tavix
