#pragma once

#include "core/FileResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

class QIODevice;

namespace tavix {

class FileStamp;

// Decodes a data file line by line: a line that is well-formed UTF-8 is read
// as UTF-8, any other as Windows-1252, which maps every byte to a character,
// so nothing is lost and the next save keeps the text. A line that another
// program wrote in an older encoding thus leaves the lines around it as they
// are. LF, CR LF and a lone CR end a line and are kept. One leading UTF-8
// byte-order mark is skipped.
QString decodeText(QByteArrayView bytes);

// Every byte as the character Windows-1252 gives it.
QString decodeWindows1252(QByteArrayView bytes);

// A whole file's bytes; none when the file could not be read, or is missing.
using FileRead = Loaded<std::optional<QByteArray>>;

// Reads a whole file in one go. A missing file is no failure: it has no bytes.
FileRead readWholeFile(const QString &path);
// Writes the file whole to a temporary file beside it and moves that into
// place only when everything was written, so a failed save leaves the old
// file as it was; then syncs the folder, so a save reported done survives a
// power cut. The temporary file is "<name>.tavix-saving", a name only a save
// makes.
FileResult writeFileAtomically(const QString &path, QByteArrayView bytes);
// The same with the bytes written by write(file), which returns false when
// the file did not take them all.
FileResult writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &write);
// The same where the caller has just looked at the path: onDisk is
// FileStamp::of(path), taken before the save.
FileResult writeFileAtomically(const QString &path, const FileStamp &onDisk,
                               const std::function<bool(QIODevice &)> &write);

// Writes what could not be saved where it belongs to a new file
// "<baseName> unsaved <date time>.txt" in the program's own data location or,
// failing that, in the temporary folder: for when nobody is there to be
// asked. Returns the path written, empty when neither place took it.
QString writeRescueFile(const QString &baseName, const std::function<bool(QIODevice &)> &write);

// The user's data folder: XDG_DATA_HOME where it is an absolute path, else
// ~/.local/share.
QString userDataHome();

// Moves the file into the desktop's trash in the user's data folder, with
// what a file manager needs to put it back. False, and the file left where
// it is, when that trash cannot take it: its folders cannot be made or
// written, or it lies on another file system.
bool moveToTrash(const QString &path);

// Moves the file to the trash, where the user can still get it back; where
// the trash cannot take it, keeps it aside in its own folder under a name no
// Topic of topicNames takes ("<name> (deleted <date> <time>).txt"), which
// goes to *keptAs. A file is never deleted for good.
FileResult moveToTrashOrKeepAside(const QString &path, const QStringList &topicNames,
                                  QString *keptAs = nullptr);

// Whether a file of this name is a temporary file that a killed save left.
bool isSaveLeftoverName(const QString &fileName);
// Removes the temporary files that killed saves of the data files named by
// dataFileNames() (the files Tavix writes in the folder, asked for only when
// there is a leftover) left in the folder, and no other file. Only while no
// save runs there: under the data folder's lock.
void removeSaveLeftovers(const QString &folder, const std::function<QStringList()> &dataFileNames);

// Where the next line starts: past the line end (LF, CR LF or a lone CR) of
// the line that holds bytes[from]; size when that line has none.
inline qsizetype nextLineStart(const char *bytes, qsizetype from, qsizetype size)
{
    while (from < size && bytes[from] != '\n' && bytes[from] != '\r')
        ++from;
    if (from < size)
        from += bytes[from] == '\r' && from + 1 < size && bytes[from + 1] == '\n' ? 2 : 1;
    return from;
}

// Calls lineFn(QStringView line) for each line; LF, CR LF and a lone CR all end a line.
// A final line without a line end counts; the empty text after a final line end does not.
template <typename Fn> void forEachLine(QStringView text, Fn lineFn)
{
    const qsizetype size = text.size();
    const QChar *data = text.data();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        if (!lineFn(text.sliced(start, i - start)))
            return;
        if (c == u'\r' && i + 1 < size && data[i + 1].unicode() == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lineFn(text.sliced(start));
}

} // namespace tavix
