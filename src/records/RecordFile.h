#pragma once

#include "core/FileResult.h"
#include "core/RowTable.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tavix {

class FileStamp;

// A Topic's rows live in "<Topic name>.txt" in the data folder: one line per
// row, four fields, each followed by a TAB.
inline constexpr int RecordColumns = 4;

// Whether a Topic name can name a record file: it must stay inside the data
// folder and must not hit the program's own files.
bool isUsableTopicName(const QString &topic);

// The Topics' names as the catalogue holds them now, which tell one Topic's
// record file from another's: whoever keeps the catalogue hands over how to
// read them. Until then no other Topic is known.
void setTopicNamesSource(std::function<QStringList()> source);
QStringList knownTopicNames();

// The record file of a Topic. When the exact file is absent, a file whose name
// differs only in letter case is taken, so a Topic renamed only in case keeps
// its rows on a case-sensitive file system; but never the file that is
// exactly another Topic's, by topicNames (the catalogue's names, holding
// topic) or, when null, by knownTopicNames(). Empty for an unusable name.
QString recordFilePath(const QString &topic, const QStringList *topicNames = nullptr);

// Reads a Topic's rows. A missing file, or an unusable name, gives no rows and
// no failure; a file that exists but cannot be read gives no rows and a failure.
// The file as it was just before the reading goes to *stamp.
Loaded<RowTable> loadRecords(const QString &topic, FileStamp *stamp = nullptr);
// The same from the record file at path, found by recordFilePath() before
// (empty for an unusable name).
Loaded<RowTable> loadRecordsAt(const QString &path, FileStamp *stamp = nullptr);

// Replaces the Topic's record file whole. Nothing is written for an unusable
// name.
FileResult saveRecords(const QString &topic, const RowTable &rows);
// The same into the record file at path, found by recordFilePath() before:
// a save that has just moved another program's version aside must not look
// for the file anew. onDisk is FileStamp::of(path), taken just before.
FileResult saveRecordsAt(const QString &path, const RowTable &rows, const FileStamp &onDisk);

// Gives a renamed Topic its rows under the new name. The old file is removed
// only once the new one holds its content, and kept while another Topic of
// topicNames has the old name too. No file: nothing to do. Never writes
// through a link that leads out of the data folder. A file already at the
// new name is moved aside first, as another program's version is, and its
// new name goes to *keptAs.
FileResult renameRecordFile(const QString &oldTopic, const QString &newTopic,
                            const QStringList *topicNames = nullptr, QString *keptAs = nullptr);

// Moves a deleted Topic's record file, if it has one and no other Topic of
// topicNames (the names before the deletion) has the same name, to the trash,
// or keeps it aside in the data folder where the trash cannot take it.
FileResult deleteRecordFile(const QString &topic, const QStringList *topicNames = nullptr);

} // namespace tavix
