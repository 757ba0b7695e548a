#pragma once

#include "core/FileResult.h"
#include "core/RowTable.h"

#include <QString>
#include <QStringList>

namespace tavix {

class FileStamp;

// The catalogue "tavixtopics.txt": one line per Topic, its name and four
// column names, each followed by a TAB.
inline constexpr int CatalogueColumns = 5;

// Reads the catalogue. A missing file gives no Topics and no failure; a file
// that exists but cannot be read gives no Topics and a failure. The file as
// it was just before the reading goes to *stamp.
Loaded<RowTable> loadCatalogue(FileStamp *stamp = nullptr);

// The Topics' names as the catalogue file holds them now.
QStringList catalogueTopicNames();

// Where the catalogue file is.
QString catalogueFilePath();

// Replaces the catalogue file whole.
FileResult saveCatalogue(const RowTable &topics);
// The same where the file has just been looked at: onDisk is FileStamp::of()
// of its path, taken before the save.
FileResult saveCatalogue(const RowTable &topics, const FileStamp &onDisk);

} // namespace tavix
