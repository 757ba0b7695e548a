/*
 * Works out the Specific Topic window's opening geometry from the stored preference values, and
 * writes the preferences file. Saving prefers the live window's geometry and otherwise falls back
 * on the opening geometry, so it works whether or not that window exists.
 */
#include "records/Window2Prefs.h"

#include "core/DataFolder.h"
#include "prefs/prefModule.h"
#include "records/Window2.h"
#include "widgets/FileErrors.h"
#include "widgets/MenuBars.h"
#include "widgets/Seams.h"

#include <algorithm>

namespace tavix {

using namespace prefModule;

QRect window2OpeningGeometry(int menuBarHeight)
{
    if (Window2Top == 0 && Window2Left == 0) {
        Window2Top = 100;
        Window2Left = 100;
    }
    // The minimum and maximum widths are both 800, so the width is always 800 whatever was stored.
    const int width = std::clamp(Window2Width, Window2::MinimumWidth, Window2::MaximumWidth);
    const int height = std::clamp(Window2Height, Window2::MinimumHeight, Window2::MaximumHeight);
    const int whole = menuBarHeight + height;
    const int available = seams::screen().availableHeight();
    // Example: usable height 900, stored top 800, menu bar 20 and height 256 give a whole of 276;
    // 1076 exceeds 900, so top becomes 604.
    const int top = available < Window2Top + whole ? available - whole - 20 : Window2Top;
    return {Window2Left, top, width, height};
}

void savePrefs()
{
    const Window2 *window2 = Window2::existing();
    const QRect geometry =
        window2 ? QRect(window2->Left(), window2->Top(), window2->Width(), window2->Height())
                : window2OpeningGeometry(MenuBar3::instance()->heightInWindow());
    if (const FileResult saved = prefModule::savePrefs(geometry); !saved.ok())
        reportSaveError(dataFilePath(QLatin1StringView(PrefsFileName)), saved.error());
}

} // namespace tavix
