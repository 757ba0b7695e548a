#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QTextDocument;

namespace tavix {

class PrintSurface;
class RowTable;

// The three print-outs, drawn on any surface. Each ends with the footer of its
// last page; finishing the job is the surface's owner's part.

// The catalogue: one line per Topic (five cells) under fixed column titles.
void printTopicCatalogue(PrintSurface &surface, const RowTable &topics, const QString &stamp);

// One Topic's rows (four cells) under the given column titles. A third field
// too long for its column is printed whole on a line of its own, labelled with
// thirdColumnName.
void printTopicRecords(PrintSurface &surface, const RowTable &rows, const QString &topic,
                       const QStringList &columnTitles, const QString &thirdColumnName,
                       const QString &stamp);

// The styled help text in blocks that fit between the margins of a page whose
// printable area is pageSetup (points), with "page n" and the stamp at the foot.
void printHelpDocument(PrintSurface &surface, const QTextDocument &text, QSize pageSetup,
                       const QString &stamp);

// Characters as a reader counts them: a pair of surrogates is one.
qsizetype characterCount(QStringView text);

} // namespace tavix
