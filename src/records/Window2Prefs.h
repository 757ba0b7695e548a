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

} // namespace tavix
