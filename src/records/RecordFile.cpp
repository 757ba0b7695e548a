#include "records/RecordFile.h"

#include "core/ChangedElsewhere.h"

#include "core/DataFolder.h"
#include "core/FileStamp.h"
#include "core/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <optional>
#include <utility>

namespace tavix {

namespace {

std::function<QStringList()> &topicNamesSource()
{
    static std::function<QStringList()> source;
    return source;
}

} // namespace

void setTopicNamesSource(std::function<QStringList()> source)
{
    topicNamesSource() = std::move(source);
}

QStringList knownTopicNames()
{
    const std::function<QStringList()> &source = topicNamesSource();
    return source ? source() : QStringList();
}

bool isUsableTopicName(const QString &topic)
{
    if (topic.isEmpty() || topic == u"." || topic == u"..")
        return false;
    if (topic.compare(u"tavixtopics", Qt::CaseInsensitive) == 0 ||
        topic.compare(u"tavix", Qt::CaseInsensitive) == 0)
        return false;
    for (const QChar ch : topic) {
        if (ch == u'/' || ch == u'\\' || ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

namespace {

// A record file's path, and the look at it that found it: a save takes what
// it must know of the file from that look.
struct FoundFile
{
    QString path;
    FileStamp onDisk;
};

FoundFile findRecordFile(const QString &topic, const QStringList *topicNames)
{
    if (!isUsableTopicName(topic))
        return {};
    const QString fileName = topic + u".txt";
    const QString exact = dataFilePath(fileName);
    const FileStamp exactOnDisk = FileStamp::of(exact);
    if (exactOnDisk.exists())
        return {exact, exactOnDisk};
    const QDir folder(dataFolderPath());
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    std::optional<QStringList> known;
    const auto isAnotherTopics = [&](const QString &entry) {
        if (!topicNames) {
            if (!known)
                known = knownTopicNames();
            topicNames = &*known;
        }
        // Names that do not hold this Topic yet (a change of case not saved)
        // cannot tell another Topic's file from its own.
        return topicNames->contains(topic) && topicNames->contains(entry.chopped(4));
    };
    for (const QString &entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0 && !isAnotherTopics(entry)) {
            const QString path = folder.filePath(entry);
            return {path, path == exact ? exactOnDisk : FileStamp::of(path)};
        }
    }
    return {exact, exactOnDisk};
}

} // namespace

QString recordFilePath(const QString &topic, const QStringList *topicNames)
{
    return findRecordFile(topic, topicNames).path;
}

Loaded<RowTable> loadRecords(const QString &topic, FileStamp *stamp)
{
    return loadRecordsAt(recordFilePath(topic), stamp);
}

Loaded<RowTable> loadRecordsAt(const QString &path, FileStamp *stamp)
{
    // Taken before the reading: a write that comes between shows as a change.
    if (stamp)
        *stamp = FileStamp::of(path);
    if (path.isEmpty())
        return {RowTable(RecordColumns), {}};
    return RowTable::fromFile(path, RecordColumns, stamp);
}

FileResult saveRecords(const QString &topic, const RowTable &rows)
{
    const FoundFile found = findRecordFile(topic, nullptr);
    if (found.path.isEmpty())
        return {};
    return saveRecordsAt(found.path, rows, found.onDisk);
}

FileResult saveRecordsAt(const QString &path, const RowTable &rows, const FileStamp &onDisk)
{
    return writeFileAtomically(path, onDisk,
                               [&rows](QIODevice &file) { return rows.writeTabText(file); });
}

FileResult renameRecordFile(const QString &oldTopic, const QString &newTopic,
                            const QStringList *topicNames, QString *keptAs)
{
    if (keptAs)
        keptAs->clear();
    const QString from = recordFilePath(oldTopic, topicNames);
    const QString to = recordFilePath(newTopic, topicNames);
    if (from.isEmpty() || to.isEmpty() || !QFileInfo::exists(from) || from == to)
        return {};
    // A save replaces what a link points to: one leading elsewhere, or
    // nowhere, would take the rows out of the data folder.
    if (const QFileInfo link(to); link.isSymLink()) {
        const QFileInfo target(link.symLinkTarget());
        if (!target.exists() ||
            target.canonicalPath() != QFileInfo(dataFolderPath()).canonicalFilePath())
            return FileResult::failure(
                QStringLiteral("It is a link to a place outside the data folder."));
    }
    // Read and write rather than QFile::copy, which refuses to replace an existing file.
    const FileRead read = readWholeFile(from);
    if (!read.result.ok())
        return read.result;
    // A file already at the new name (rows put back from the trash, or left
    // by an older version) is another's rows: kept aside, never written over.
    QString keptAside;
    const auto tellKept = qScopeGuard([&] {
        if (keptAs)
            *keptAs = keptAside;
    });
    if (const FileStamp there = FileStamp::of(to);
        (there.exists() || there.isSymLink()) &&
        QFileInfo(to).canonicalFilePath() != QFileInfo(from).canonicalFilePath()) {
        const QString aside = changedElsewherePath(to, there.modifiedSeconds(),
                                                   topicNames ? *topicNames : knownTopicNames());
        QFile existing(to);
        if (!existing.rename(aside))
            return FileResult::failure(existing.errorString());
        keptAside = aside;
    }
    // The rows keep the old file's mode: a private file stays private.
    const QByteArray bytes = read.value.value_or(QByteArray());
    if (FileResult written = writeFileAtomically(
            to, FileStamp::of(to).withPermissionsOf(FileStamp::of(from)),
            [&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); });
        !written.ok()) {
        // The file kept aside goes back where it was, if nothing took its place.
        if (!keptAside.isEmpty() && !QFileInfo::exists(to) && !QFileInfo(to).isSymLink() &&
            QFile::rename(keptAside, to))
            keptAside.clear();
        return written;
    }
    // A hand-merged catalogue may name the same Topic twice: the one left
    // keeps its rows.
    if (topicNames && topicNames->count(oldTopic) > 1)
        return {};
    // A link in the folder may lead to the old file: the rows are there.
    if (QFileInfo(to).canonicalFilePath() == QFileInfo(from).canonicalFilePath())
        return {};
    QFile old(from);
    if (!old.remove())
        return FileResult::failure(old.errorString());
    return {};
}

FileResult deleteRecordFile(const QString &topic, const QStringList *topicNames)
{
    const QString path = recordFilePath(topic, topicNames);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    // Another Topic of the same name, as a hand-merged catalogue may hold,
    // still shows these rows.
    if (topicNames && topicNames->count(topic) > 1)
        return {};
    return moveToTrashOrKeepAside(path, topicNames ? *topicNames : knownTopicNames());
}

} // namespace tavix
