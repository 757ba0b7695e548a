#include "catalogue/CatalogueFile.h"

#include "core/DataFolder.h"
#include "core/TextFile.h"

namespace tavix {

Loaded<RowTable> loadCatalogue()
{
    return RowTable::fromFile(dataFilePath(QLatin1StringView(CatalogueFileName)), CatalogueColumns);
}

FileResult saveCatalogue(const RowTable &topics)
{
    return writeFileAtomically(dataFilePath(QLatin1StringView(CatalogueFileName)),
                               [&topics](QIODevice &file) { return topics.writeTabText(file); });
}

} // namespace tavix
