#pragma once

#include "core/RowTable.h"

#include <QString>

namespace tavix {

// The catalogue "tavixtopics.txt": one line per Topic, its name and four
// column names, each followed by a TAB.
inline constexpr int CatalogueColumns = 5;

// Reads the catalogue. A missing file gives no Topics and no error; a file
// that exists but cannot be read gives no Topics and sets *error.
RowTable loadCatalogue(QString *error = nullptr);

// Replaces the catalogue file whole. Returns an error text, empty on success.
QString saveCatalogue(const RowTable &topics);

} // namespace tavix
