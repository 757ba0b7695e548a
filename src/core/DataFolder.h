#pragma once

#include "core/FileResult.h"

#include <QString>

namespace tavix {

// The folder "Tavix" inside the user's preferences folder. Paths are formed
// afresh at each call, so a changed XDG_CONFIG_HOME is honoured at once.
QString dataFolderPath();
QString dataFilePath(const QString &fileName);

// Creates the data folder when it is missing.
FileResult ensureDataFolder();

inline constexpr char CatalogueFileName[] = "tavixtopics.txt";
inline constexpr char PrefsFileName[] = "tavix.txt";

} // namespace tavix
