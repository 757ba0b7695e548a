#pragma once

#include "core/FileResult.h"
#include "core/RowTable.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tavix {

// The other versions of the file a window shows: those a sync client left
// beside it and those Tavix kept aside (SyncCopies). For each that holds rows
// the window's list lacks, the user is asked whether to add them; a version
// whose rows were added and saved goes to the trash. Versions that cannot be
// taken are told of once a run, by name, and left alone.
struct OtherVersions
{
    // The file the window shows; its versions lie beside it.
    QString filePath;
    // The Topics' names: a file named like a version but bearing one is a
    // Topic's own.
    QStringList topicNames;
    // How the questions name the file, what its rows are and the list:
    // "\"Doctors\"", "rows", "this Topic".
    QString of;
    QString units;
    QString holder;
    // Reads a version as the window reads its own file.
    std::function<Loaded<RowTable>(const QString &path)> read;
    // The rows of a version that the list lacks, in the version's order.
    std::function<RowTable(const RowTable &version)> missing;
    // Appends the rows to the list as the window's own change and saves the
    // list; true when the file now holds them.
    std::function<bool(const RowTable &rows)> addAndSave;
    // Whether the window still shows the file: every box lets other events run.
    std::function<bool()> stillShown;

    // Looks once at the folder and asks about each version in name order.
    // Nothing while nobody is there to answer.
    void offer() const;
};

} // namespace tavix
