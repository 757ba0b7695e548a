#include "catalogue/CatalogueFile.h"

#include "core/DataFolder.h"
#include "core/TextFile.h"

namespace tavix {

Loaded<RowTable> loadCatalogue()
{
    FileRead read = readWholeFile(dataFilePath(QLatin1StringView(CatalogueFileName)));
    if (!read.value)
        return {RowTable(CatalogueColumns), read.result};
    return {RowTable::fromFileBytes(std::move(*read.value), CatalogueColumns), {}};
}

FileResult saveCatalogue(const RowTable &topics)
{
    return writeFileAtomically(dataFilePath(QLatin1StringView(CatalogueFileName)),
                               [&topics](QIODevice &file) { return topics.writeTabText(file); });
}

} // namespace tavix
