#include "records/Window2Prefs.h"

#include "core/DataFolder.h"
#include "prefs/prefModule.h"
#include "records/Window2.h"
#include "widgets/FileErrors.h"
#include "widgets/Seams.h"

namespace tavix {

using namespace prefModule;

QRect window2OpeningGeometry()
{
    if (Window2Top == 0 && Window2Left == 0) {
        Window2Top = 100;
        Window2Left = 100;
    }
    const int available = seams::screen().availableHeight();
    const int top =
        available < Window2Top + Window2Height ? available - Window2Height - 20 : Window2Top;
    return {Window2Left, top,
            std::clamp(Window2Width, Window2::MinimumWidth, Window2::MaximumWidth),
            std::clamp(Window2Height, Window2::MinimumHeight, Window2::MaximumHeight)};
}

void savePrefs()
{
    const Window2 *window2 = Window2::existing();
    const QRect geometry =
        window2 ? QRect(window2->Left(), window2->Top(), window2->Width(), window2->Height())
                : window2OpeningGeometry();
    if (const FileResult saved = prefModule::savePrefs(geometry); !saved.ok())
        reportSaveError(dataFilePath(QLatin1StringView(PrefsFileName)), saved.error());
}

} // namespace tavix
