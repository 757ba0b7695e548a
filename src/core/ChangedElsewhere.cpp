#include "core/ChangedElsewhere.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavix {

QString changedElsewherePath(const QString &path, std::int64_t modifiedSeconds,
                             const QStringList &topicNames)
{
    return keptAsidePath(path, QStringLiteral("changed elsewhere"), modifiedSeconds, topicNames);
}

QString keptAsidePath(const QString &path, const QString &label, std::int64_t seconds,
                      const QStringList &topicNames)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString when =
        QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    const QString stem = info.completeBaseName() + QStringLiteral(" (") + label + u' ' + when;
    const QString suffix = info.suffix().isEmpty() ? QString() : QString(u'.' + info.suffix());
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? QString(stem + u')') : stem + QStringLiteral(", %1)").arg(n);
        const QString candidate = folder.filePath(name + suffix);
        if (topicNames.contains(name, Qt::CaseInsensitive) || QFileInfo::exists(candidate) ||
            QFileInfo(candidate).isSymLink())
            continue;
        return candidate;
    }
}

bool isChangedElsewhere(const QString &path, const FileStamp &onDisk, const FileStamp &known)
{
    // Only an ordinary file, or none, is another program's version: a folder
    // or the like in its place is left for the save to fail on and tell. A
    // new mode or time alone, with the bytes as they were, is none either.
    return onDisk != known && (onDisk.isRegularFile() || !onDisk.exists()) &&
           !(onDisk.size() == known.size() && onDisk.isRegularFile() &&
             known.holdsRememberedContent(path));
}

bool endsWithinALine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const qint64 size = file.size();
    if (size == 0)
        return false;
    // A file written as UTF-16 ends its lines with two bytes each.
    const QByteArray start = file.read(2);
    const bool littleEndian = start == "\xFF\xFE";
    const bool bigEndian = start == "\xFE\xFF";
    const int unit = littleEndian || bigEndian ? 2 : 1;
    if (size <= unit || !file.seek(size - unit))
        return false;
    const QByteArray last = file.read(unit);
    if (last.size() != unit)
        return true;
    const char end = littleEndian ? last.at(0) : last.at(unit - 1);
    const bool wide = unit == 2 && (littleEndian ? last.at(1) : last.at(0)) != 0;
    return wide || (end != '\n' && end != '\r');
}

MindfulSave saveMindingOthers(const QString &path, FileStamp &known, bool ownChanges,
                              const std::function<QStringList()> &topicNames,
                              const std::function<FileResult(const FileStamp &)> &save)
{
    const FileStamp onDisk = FileStamp::of(path);
    const bool changedElsewhere = isChangedElsewhere(path, onDisk, known);
    // Without a change of Tavix's own there is nothing to write: the file
    // stays as it is, whatever it holds and however Tavix read it.
    if (!ownChanges)
        return {};
    MindfulSave outcome;
    if (changedElsewhere && onDisk.exists()) {
        // Moved, not copied: the other version keeps its bytes whatever
        // happens next, and no moment passes without it on disk.
        const QString aside = changedElsewherePath(path, onDisk.modifiedSeconds(), topicNames());
        QFile other(path);
        if (!other.rename(aside))
            return {FileResult::failure(
                        QStringLiteral("Another program changed it, and its version could not be "
                                       "kept beside it (%1).")
                            .arg(other.errorString())),
                    {}};
        outcome.keptAs = aside;
    }
    // Moved aside, the path is looked at anew: it should now be empty, and
    // Tavix's version there takes the mode the other version had.
    outcome.result =
        save(outcome.keptAs.isEmpty() ? onDisk : FileStamp::of(path).withPermissionsOf(onDisk));
    if (outcome.result.ok()) {
        known = FileStamp::of(path);
        // What the save wrote, read back while it is fresh in the cache.
        known.rememberContentOf(path);
        return outcome;
    }
    // Nothing of Tavix's took its place: the other version goes back.
    if (!outcome.keptAs.isEmpty() && !QFileInfo::exists(path) &&
        QFile::rename(outcome.keptAs, path))
        outcome.keptAs.clear();
    return outcome;
}

} // namespace tavix
