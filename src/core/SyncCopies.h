#pragma once

#include "core/RowTable.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavix {

// The other versions of a data file that lie beside it in the data folder:
// those a sync client left when both computers changed the file, and those
// Tavix itself kept aside when another program changed it.
struct SyncCopies
{
    enum class Refusal {
        Folder,      // a folder of that name
        NotAFile,    // a pipe, a device, a socket or a link to nothing
        LinkOutside, // a link to a file outside the data folder
        Unreadable,
        TooLarge, // far larger than the file itself
    };
    struct Refused
    {
        QString path;
        Refusal why;
    };

    // Paths of the copies to read, in the order of their names.
    QStringList paths;
    // What has a copy's name but is not to be read, said once to the user.
    QList<Refused> refused;

    // The reason, as the user is told it.
    static QString reason(Refusal why);
    // A copy more than this many bytes is refused beside a file of fileSize.
    static qint64 largestCopy(qint64 fileSize) { return 4 * fileSize + 1024 * 1024; }

    // Finds the copies of fileName ("Doctors.txt", "tavixtopics.txt") in
    // folder, named as the sync clients name them:
    //   Doctors.sync-conflict-20261213-101010-ABCDEFG.txt
    //   Doctors (conflicted copy 2026-12-13 101010).txt
    //   Doctors (Laptop's conflicted copy 2026-12-13).txt, also " (2)" after
    //     the date and a typographic apostrophe
    // and as Tavix names what it kept aside:
    //   Doctors (changed elsewhere 2026-12-13 10.10).txt, also ", 2" after it
    // The name before them is the file's, letter case and all. A file that
    // bears a Topic's name (letter case aside) is that Topic's, never a copy,
    // and so is a copy of a longer Topic's file whose name begins with this
    // one's ("Doctors (old) (Laptop's conflicted copy 2026-12-13).txt").
    static SyncCopies find(const QString &fileName, const QString &folder,
                           const QStringList &topicNames);
    // Whether name is one of those names for a file named fileName.
    static bool isCopyName(const QString &name, const QString &fileName);
};

// The rows of copy that topic does not hold, row for row with every cell
// alike, in the copy's order; a row the copy holds twice comes once.
RowTable rowsMissingFrom(const RowTable &topic, const RowTable &copy);

} // namespace tavix
