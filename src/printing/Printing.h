#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QTextDocument;

namespace tavix {

class RowTable;

// "Print Information" of the Topics window: the catalogue as the list holds it.
void PrintTopicInformation(const RowTable &topics);

// "Print Information" of the Specific Topic window: the Topic's rows as the
// list holds them, under the given column titles (the captions above the list).
void PrintSpecificTopicInformation(const RowTable &rows, const QString &topic,
                                   const QStringList &columnTitles, const QString &thirdColumnName);

// "Print Help": asks for a printer, then takes the help text from helpDocument()
// (called only when the user did not cancel) and prints it with its styles.
// Closing the help window afterwards is the caller's part.
void PrintHelpText(const std::function<QTextDocument *()> &helpDocument);

} // namespace tavix
