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

RowTable loadRecords(const QString &topic, QString *error)
{
    if (error)
        error->clear();
    const QString path = recordFilePath(topic);
    if (path.isEmpty())
        return RowTable(RecordColumns);
    FileRead read = readWholeFile(path);
    if (error)
        *error = read.error;
    if (read.outcome != FileRead::Read)
        return RowTable(RecordColumns);
    return RowTable::fromFileBytes(std::move(read.bytes), RecordColumns);
}

QString saveRecords(const QString &topic, const RowTable &rows)
{
    const QString path = recordFilePath(topic);
    if (path.isEmpty())
        return {};
    return writeFileAtomically(path, [&rows](QIODevice &file) { return rows.writeTabText(file); });
}

QString renameRecordFile(const QString &oldTopic, const QString &newTopic)
{
    const QString from = recordFilePath(oldTopic);
    const QString to = recordFilePath(newTopic);
    if (from.isEmpty() || to.isEmpty() || !QFileInfo::exists(from) || from == to)
        return {};
    // Read and write rather than QFile::copy, which refuses to replace an existing file.
    const FileRead read = readWholeFile(from);
    if (read.outcome == FileRead::Failed)
        return read.error;
    if (const QString error = writeFileAtomically(to, read.bytes); !error.isEmpty())
        return error;
    QFile old(from);
    if (!old.remove())
        return old.errorString();
    return {};
}

QString deleteRecordFile(const QString &topic)
{
    const QString path = recordFilePath(topic);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.remove())
        return file.errorString();
    return {};
}

} // namespace tavix
