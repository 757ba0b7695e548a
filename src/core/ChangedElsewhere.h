#pragma once

#include "core/FileResult.h"
#include "core/FileStamp.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tavix {

// How a save that minds other programs' writes went.
struct [[nodiscard]] MindfulSave
{
    FileResult result;
    // Where another program's version of the file now is, beside it; empty
    // when there was none to keep.
    QString keptAs;
};

// Whether the file at path, as onDisk shows it now, is another program's
// version of the one Tavix last read or wrote (known): an ordinary file, or
// none, and not merely known's bytes under a new mode or time.
bool isChangedElsewhere(const QString &path, const FileStamp &onDisk, const FileStamp &known);

// Whether the file's last line goes on to its end without a line end, as a
// file that a program failed to write whole does; also when it cannot be read.
bool endsWithinALine(const QString &path);

// Saves path with save() without losing what another program wrote to it
// since Tavix last read or wrote it (known, which a write brings up to date):
// - no change of Tavix's own (ownChanges false): nothing is written, so the
//   file stays as it is, and another program's version shows the next time
//   the file is read;
// - unchanged on disk (or only its mode or times, the bytes as remembered):
//   saved;
// - changed on disk and changed in Tavix: the other version is moved aside
//   under a name that says what it is (never one of topicNames(), asked for
//   only then), and Tavix's version is saved in its place;
// - a folder or the like in the file's place: saved, which fails and tells.
// save(onDisk) gets the path as it was looked at just before, so it need not
// look again.
MindfulSave saveMindingOthers(const QString &path, FileStamp &known, bool ownChanges,
                              const std::function<QStringList()> &topicNames,
                              const std::function<FileResult(const FileStamp &)> &save);

// "<name> (changed elsewhere <date> <time>).txt" beside path, for a version
// another program saved at modifiedSeconds; made unique against the folder
// and, without regard to letter case, against the Topics' names, so it is
// never taken for a Topic's file.
QString changedElsewherePath(const QString &path, std::int64_t modifiedSeconds,
                             const QStringList &topicNames);
// The same for any label: "<name> (<label> <date> <time>).txt".
QString keptAsidePath(const QString &path, const QString &label, std::int64_t seconds,
                      const QStringList &topicNames);

} // namespace tavix
