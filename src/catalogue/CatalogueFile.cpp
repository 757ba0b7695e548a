#include "catalogue/CatalogueFile.h"

#include "core/DataFolder.h"
#include "core/TextFile.h"

namespace tavix {

RowTable loadCatalogue(QString *error)
{
    FileRead read = readWholeFile(dataFilePath(QLatin1StringView(CatalogueFileName)));
    if (error)
        *error = read.error;
    if (read.outcome != FileRead::Read)
        return RowTable(CatalogueColumns);
    return RowTable::fromFileBytes(std::move(read.bytes), CatalogueColumns);
}

QString saveCatalogue(const RowTable &topics)
{
    return writeFileAtomically(dataFilePath(QLatin1StringView(CatalogueFileName)),
                               [&topics](QIODevice &file) { return topics.writeTabText(file); });
}

} // namespace tavix
