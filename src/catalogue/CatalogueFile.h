#pragma once

#include "core/FileResult.h"
#include "core/RowTable.h"

#include <QString>

namespace tavix {

// The catalogue "tavixtopics.txt": one line per Topic, its name and four
// column names, each followed by a TAB.
inline constexpr int CatalogueColumns = 5;

// Reads the catalogue. A missing file gives no Topics and no failure; a file
// that exists but cannot be read gives no Topics and a failure.
Loaded<RowTable> loadCatalogue();

// Replaces the catalogue file whole.
FileResult saveCatalogue(const RowTable &topics);

} // namespace tavix
