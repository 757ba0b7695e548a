#include "records/RecordFile.h"

#include "core/DataFolder.h"
#include "core/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavix {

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

QString recordFilePath(const QString &topic)
{
    if (!isUsableTopicName(topic))
        return {};
    const QString fileName = topic + u".txt";
    const QString exact = dataFilePath(fileName);
    if (QFileInfo::exists(exact))
        return exact;
    const QDir folder(dataFolderPath());
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return exact;
}

Loaded<RowTable> loadRecords(const QString &topic)
{
    const QString path = recordFilePath(topic);
    if (path.isEmpty())
        return {RowTable(RecordColumns), {}};
    return RowTable::fromFile(path, RecordColumns);
}

FileResult saveRecords(const QString &topic, const RowTable &rows)
{
    const QString path = recordFilePath(topic);
    if (path.isEmpty())
        return {};
    return writeFileAtomically(path, [&rows](QIODevice &file) { return rows.writeTabText(file); });
}

FileResult renameRecordFile(const QString &oldTopic, const QString &newTopic)
{
    const QString from = recordFilePath(oldTopic);
    const QString to = recordFilePath(newTopic);
    if (from.isEmpty() || to.isEmpty() || !QFileInfo::exists(from) || from == to)
        return {};
    // Read and write rather than QFile::copy, which refuses to replace an existing file.
    const FileRead read = readWholeFile(from);
    if (!read.result.ok())
        return read.result;
    if (FileResult written = writeFileAtomically(to, read.value.value_or(QByteArray()));
        !written.ok())
        return written;
    QFile old(from);
    if (!old.remove())
        return FileResult::failure(old.errorString());
    return {};
}

FileResult deleteRecordFile(const QString &topic)
{
    const QString path = recordFilePath(topic);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.remove())
        return FileResult::failure(file.errorString());
    return {};
}

} // namespace tavix
