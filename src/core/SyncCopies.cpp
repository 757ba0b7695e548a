/*
 * Finds the other versions of a data file that lie beside it and compares a copy's rows with a
 * Topic's. find() lists the folder once, sorted by name, and passes each entry through
 * isCopyName(). It skips names that belong to a Topic, and records every other match either as a
 * path to read or as a refusal with its reason. rowsMissingFrom() indexes the Topic's rows by
 * hash, then walks the copy. It keeps a row only when no equal row is known yet, and remembers it
 * too, so a row repeated in the copy comes once.
 */
#include "core/SyncCopies.h"

#include "core/RowKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <unordered_map>

namespace tavix {

QString SyncCopies::reason(Refusal why)
{
    switch (why) {
    case Refusal::Folder:
        return QStringLiteral("It is a folder.");
    case Refusal::NotAFile:
        return QStringLiteral("It is not an ordinary file.");
    case Refusal::LinkOutside:
        return QStringLiteral("It is a link to a file outside the data folder.");
    case Refusal::Unreadable:
        return QStringLiteral("It cannot be read.");
    case Refusal::TooLarge:
        return QStringLiteral("It is far larger than the file it would be a version of.");
    }
    // Reached only for a value outside the enum: an empty reason.
    return {};
}

bool SyncCopies::isCopyName(const QString &name, const QString &fileName)
{
    static const QLatin1StringView Suffix(".txt");
    if (!fileName.endsWith(Suffix) || !name.endsWith(Suffix))
        return false;
    const QString stem = fileName.chopped(Suffix.size());
    // The name must begin with the file's name before ".txt", letter case and all: for
    // "Doctors.txt" the stem is "Doctors".
    if (!name.startsWith(stem))
        return false;
    // Digits are ASCII digits: \d would take any script's.
    static const QRegularExpression copy(QStringLiteral(
        R"(\A(?:)"
        R"(\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Za-z0-9]{7})"
        R"(| \(conflicted copy [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{6}\))"
        R"(| \(.+['’]s conflicted copy [0-9]{4}-[0-9]{2}-[0-9]{2}(?: \([0-9]+\))?\))"
        R"(| \(changed elsewhere [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}\.[0-9]{2}(?:, [0-9]+)?\))"
        R"()\.txt\z)"));
    // Only what follows the stem is matched, anchored at both ends, so all of it must be one of
    // the forms, ".txt" included.
    return copy.match(QStringView(name).sliced(stem.size())).hasMatch();
}

SyncCopies SyncCopies::find(const QString &fileName, const QString &folder,
                            const QStringList &topicNames)
{
    SyncCopies found;
    const QDir dir(folder);
    // Link targets are compared with this canonical path plus "/", so a target in a sibling folder
    // whose name merely begins with the same text does not count as inside.
    const QString home = QFileInfo(folder).canonicalFilePath();
    // For a file of 1000 bytes this is 4000 + 1048576 bytes; a missing file gives size 0, so 1 MB.
    const qint64 largest = largestCopy(QFileInfo(dir.filePath(fileName)).size());
    const QStringList names = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // A copy of a longer Topic's file whose name starts with this one's is
    // that Topic's: "Doctors (old) (Laptop's conflicted copy 2026-12-13).txt"
    // is never a copy of "Doctors.txt". Letter case aside, so that no copy
    // is taken for another's that could be its.
    const QString stem = QFileInfo(fileName).completeBaseName();
    // For stem "Doctors", Topic "Doctors (old)" and name "doctors (old) (Laptop's conflicted copy
    // 2026-12-13).txt", the name is rebuilt with the Topic's own case and checked against "Doctors
    // (old).txt", so it is that Topic's copy.
    const auto longerTopics = [&](const QString &name) {
        return std::any_of(topicNames.cbegin(), topicNames.cend(), [&](const QString &topic) {
            return topic.size() > stem.size() && name.size() > topic.size() &&
                   name.startsWith(topic, Qt::CaseInsensitive) &&
                   isCopyName(topic + name.sliced(topic.size()), topic + QStringLiteral(".txt"));
        });
    };
    for (const QString &name : names) {
        // name.chopped(4) drops ".txt": a file named for a Topic is that Topic's own file.
        if (!isCopyName(name, fileName) ||
            topicNames.contains(name.chopped(4), Qt::CaseInsensitive) || longerTopics(name))
            continue;
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        const auto refuse = [&](Refusal why) { found.refused.append({path, why}); };
        if (info.isSymLink()) {
            const QString target = info.canonicalFilePath();
            // A link to nothing has no canonical path.
            if (target.isEmpty()) {
                refuse(Refusal::NotAFile);
                continue;
            }
            if (!target.startsWith(home + u'/')) {
                refuse(Refusal::LinkOutside);
                continue;
            }
        }
        // What a link leads to is looked at from here on.
        if (info.isDir()) {
            refuse(Refusal::Folder);
        } else if (!info.isFile()) {
            refuse(Refusal::NotAFile);
        } else if (info.size() > largest) {
            refuse(Refusal::TooLarge);
        } else if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
            refuse(Refusal::Unreadable);
        } else {
            found.paths.append(path);
        }
    }
    return found;
}

RowTable rowsMissingFrom(const RowTable &topic, const RowTable &copy)
{
    RowTable missing(copy.columnCount());
    // The topic's rows, and the missing ones taken so far, by their text.
    std::unordered_multimap<size_t, std::pair<const RowTable *, int>> known;
    known.reserve(size_t(topic.rowCount()));
    for (int r = 0; r < topic.rowCount(); ++r)
        known.emplace(rowHash(topic, r), std::pair(&topic, r));
    const auto holds = [&](size_t hash, int row) {
        const auto [first, last] = known.equal_range(hash);
        return std::any_of(first, last, [&](const auto &entry) {
            return entry.second.first->rowEquals(entry.second.second, copy, row);
        });
    };
    for (int r = 0; r < copy.rowCount(); ++r) {
        const size_t hash = rowHash(copy, r);
        if (holds(hash, r))
            continue;
        // Because a taken copy row joins the known rows, a later equal row in the copy is found by
        // holds() and skipped.
        known.emplace(hash, std::pair(&copy, r));
        missing.appendRow(copy.rowTexts(r));
    }
    return missing;
}

} // namespace tavix
