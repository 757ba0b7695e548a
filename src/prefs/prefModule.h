#pragma once

#include "core/FileResult.h"

#include <QList>
#include <QRect>
#include <QString>

// Window positions and sizes kept between runs in "tavix.txt", a file of
// "#" directives and "'" comments.
namespace tavix::prefModule {

struct directiveClass
{
    QString name; // between "#" and the first blank, in lower case
    QString text; // everything after the first blank
};

// Directives in file order after an empty slot 0, so the first is at index 1.
extern QList<directiveClass> gDirectives;

extern int Window1Top;
extern int Window1Left;
extern int Window1Width;
extern int Window1Height;
extern int Window2Top;
extern int Window2Left;
extern int Window2Width;
extern int Window2Height;

// Appends the directives of the file to gDirectives. False when the path is
// empty or the file cannot be opened; true when it was read, whatever it held.
[[nodiscard]] bool extractDirectives(const QString &path);

// The two halves of loading, apart from the file: appends the directives of a
// preferences text to gDirectives, and sets the globals from gDirectives (the
// last directive of a window counts).
void appendDirectives(QStringView text);
void applyDirectives();

// Back to the state the program starts in: the eight globals 0 and only the
// empty slot in gDirectives. Each test of the preferences starts there.
void reset();

// Fills the eight globals from the preferences file, or with the defaults
// when there is no readable file. A value beyond 16777215 either way is held
// at that limit.
void loadPrefs();

// Writes the preferences file: the Topics window's globals and the Specific
// Topic window's geometry as given.
FileResult savePrefs(const QRect &window2Geometry);

// The preferences file's text for the given values.
QByteArray prefsText(const QRect &window2Geometry);

} // namespace tavix::prefModule
