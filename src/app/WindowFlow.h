#pragma once

#include <QRect>
#include <QString>

namespace tavix {

// Writes the preferences file: the Topics window's recorded geometry and the
// Specific Topic window's present one (or, when that window does not exist,
// the geometry it would open with). A failure is reported to the user.
void savePrefs();

// Where the Specific Topic window opens, from the stored geometry: a stored
// position of 0,0 becomes 100,100 (the stored values change with it), and a
// window that would reach below the screen's usable area is lifted to end 20
// points above its bottom. The window's menu bar, menuBarHeight high, sits
// inside it above the content whose size is returned.
QRect window2OpeningGeometry(int menuBarHeight);

// Tells the user that a file could not be saved, and why.
void reportSaveError(const QString &path, const QString &error);
// Tells the user that a file could not be read and will not be overwritten.
void reportReadError(const QString &path, const QString &error);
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
