#pragma once

#include "core/FileResult.h"
#include "core/FileStamp.h"
#include "core/RowMerge.h"
#include "core/RowTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavix {

class RowTableModel;

// The data file a window's list shows, from its reading to the last save
// before the window lets go of it: other programs' writes are never lost,
// but merged row by row into the list's where they touch other rows, or
// else kept beside the file; a file that could not be read is never written
// over; and a save that fails is told, or, when the window is being left,
// offered again until the user gives the changes up.
class DocumentFile final
{
public:
    // What differs from one kind of file to another.
    struct Kind
    {
        // Where the file is now; empty when the window shows none, and then
        // nothing is read or saved.
        std::function<QString()> path;
        // Reads the file at path; how it was just before goes to *stamp.
        std::function<Loaded<RowTable>(const QString &path, FileStamp *stamp)> read;
        // Replaces the file at path whole; onDisk is FileStamp::of(path),
        // taken just before.
        std::function<FileResult(const QString &path, const RowTable &rows,
                                 const FileStamp &onDisk)>
            write;
        // The Topics' names, which a copy of another program's version never takes.
        std::function<QStringList()> topicNames;
        // Names the rescue file of rows that could not be saved while nobody
        // was there to be asked.
        std::function<QString()> rescueName;
        // Why a file that could not be read was not saved.
        QString unreadRefusal;
        // Puts the rows of the list merged with another program's version
        // into the list in place of its own, before they are saved.
        std::function<void(RowTable)> showMerged;
        // Whether a row's name may stand on other rows too.
        Names names = Names::MayRepeat;
    };

    DocumentFile(RowTableModel *rows, Kind kind);

    // Reads the file and hands its rows to show(), which puts them into the
    // list; tells the user when it could not be read.
    void read(const std::function<void(RowTable)> &show);
    // Whether the file was read well when it was last read: one that was
    // not is never saved.
    bool readWell() const { return m_read.ok(); }
    // Whether the list changed since the file was last read or saved.
    bool holdsOwnChanges() const;
    // Whether another program changed the file since then while the list
    // holds no change of its own, so that reading it again loses nothing. A
    // file that could not be read is not tried again behind the user's back.
    bool changedElsewhereOnly() const;

    // Saves the list, and tells the user when that fails.
    void save();
    // Saves before the list is given up (the window is left or closed). When
    // that fails, the user chooses between trying again and going on without
    // the changes; the window keeps them until then. Once given up, they are
    // not offered again until the file is read anew.
    void saveBeforeLeaving();

    // Files up to this size keep the rows they were read or saved with, so
    // that another program's version can be merged with the list's.
    static constexpr qint64 MaxMergedBytes = FileStamp::MaxDigestedBytes;

private:
    FileResult trySave(const QString &path);
    void mergeOtherVersion(const QString &path);
    void rememberBase(const RowTable &rows);
    void tellUnsaved(const QString &path, const QString &error);

    RowTableModel *m_rows;
    Kind m_kind;
    // How the last reading went.
    FileResult m_read;
    // The file as last read, and how it was then or at the last save.
    QString m_readPath;
    FileStamp m_stamp;
    // The rows of the file as last read or saved, while it is small enough
    // to be merged.
    std::optional<RowTable> m_base;
    quint64 m_savedRevision = 0;
    bool m_changesGivenUp = false;
    // The rows last written to a rescue file.
    bool m_rescued = false;
    quint64 m_rescuedRevision = 0;
};

} // namespace tavix
