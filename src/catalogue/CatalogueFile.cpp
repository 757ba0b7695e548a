/*
 * Reads and writes the catalogue file in the data folder as a RowTable of CatalogueColumns
 * columns, handing a FileStamp of the file to the read and to the atomic write.
 */
#include "catalogue/CatalogueFile.h"

#include "core/DataFolder.h"
#include "core/FileStamp.h"
#include "core/TextFile.h"

namespace tavix {

QString catalogueFilePath()
{
    return dataFilePath(QLatin1StringView(CatalogueFileName));
}

Loaded<RowTable> loadCatalogue(FileStamp *stamp)
{
    const QString path = catalogueFilePath();
    // Taken before the reading: a write that comes between shows as a change.
    if (stamp)
        *stamp = FileStamp::of(path);
    return RowTable::fromFile(path, CatalogueColumns, stamp);
}

QStringList catalogueTopicNames()
{
    // Reads the file anew on each call, so the names are those on disk; a file that cannot be read
    // gives an empty list.
    const Loaded<RowTable> catalogue = loadCatalogue();
    QStringList names;
    names.reserve(catalogue.value.rowCount());
    for (int row = 0; row < catalogue.value.rowCount(); ++row)
        names.append(catalogue.value.cellText(row, 0));
    return names;
}

FileResult saveCatalogue(const RowTable &topics)
{
    // The stamp is taken just before the write.
    return saveCatalogue(topics, FileStamp::of(catalogueFilePath()));
}

FileResult saveCatalogue(const RowTable &topics, const FileStamp &onDisk)
{
    // The table writes its own TAB text straight into the device the atomic write opens.
    return writeFileAtomically(catalogueFilePath(), onDisk,
                               [&topics](QIODevice &file) { return topics.writeTabText(file); });
}

} // namespace tavix
