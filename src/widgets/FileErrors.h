#pragma once

#include <QString>

namespace tavix {

class RowTable;

// Tells the user that a file could not be saved, and why.
void reportSaveError(const QString &path, const QString &error);
// The text of that report.
QString saveErrorText(const QString &path, const QString &error);
// With nobody to answer a box: writes the rows that could not be saved to
// path to a rescue file named after baseName, and names it on the error output.
void rescueUnsaved(const QString &baseName, const QString &path, const QString &error,
                   const RowTable &rows);
// Tells the user that a file could not be read and will not be overwritten.
void reportReadError(const QString &path, const QString &error);
// Tells the user that another program had changed path while Tavix held
// changes of its own: that version was kept as keptAs, and Tavix's saved in
// path. With nobody to answer a box, on the error output.
void reportKeptElsewhere(const QString &path, const QString &keptAs);
// The text of that report.
QString keptElsewhereText(const QString &path, const QString &keptAs);
// Tells the user that a file already at a renamed Topic's new name was kept
// aside as keptAs, so that its rows are not written over.
void reportKeptAside(const QString &path, const QString &keptAs);
// The text of that report.
QString keptAsideText(const QString &path, const QString &keptAs);
// Tells the user that a deleted Topic's file could not be moved away, and why.
void reportDeleteError(const QString &path, const QString &error);
// Tells the user that the data folder could not be made, and why.
void reportFolderError(const QString &path, const QString &error);

// One user action may try the same file more than once: "Use" saves the
// catalogue and the preferences, then the close it ends with saves them
// again. While an action holds one of these, the reports above tell each
// file's failure once; the outermost of nested ones decides when it ends.
class OneReportPerFile
{
public:
    OneReportPerFile();
    ~OneReportPerFile();
    OneReportPerFile(const OneReportPerFile &) = delete;
    OneReportPerFile &operator=(const OneReportPerFile &) = delete;
};

} // namespace tavix
