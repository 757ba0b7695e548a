/*
 * Places the Specific Topic window from the stored preference values and writes the preferences
 * with that window's geometry. It also reports file and folder failures to the user. A depth count
 * and a set of paths, shared by nested OneReportPerFile objects, limit each path to one report
 * during an action.
 */
#include "app/WindowFlow.h"

#include "app/DataFolder.h"
#include "app/MenuBars.h"
#include "app/Seams.h"
#include "prefs/prefModule.h"
#include "records/Window2.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

namespace tavix {

using namespace prefModule;

QRect window2OpeningGeometry(int menuBarHeight)
{
    // The new position is written back into the shared preference values, not just returned.
    if (Window2Top == 0 && Window2Left == 0) {
        Window2Top = 100;
        Window2Left = 100;
    }
    const int width = std::clamp(Window2Width, Window2::MinimumWidth, Window2::MaximumWidth);
    const int height = std::clamp(Window2Height, Window2::MinimumHeight, Window2::MaximumHeight);
    const int whole = menuBarHeight + height;
    const int available = seams::screen().availableHeight();
    // For example, with 800 usable, a bar of 24, a height of 500 and a top of 400, the window
    // would end at 924, so the top becomes 800 - 524 - 20, which is 256.
    const int top = available < Window2Top + whole ? available - whole - 20 : Window2Top;
    return {Window2Left, top, width, height};
}

void savePrefs()
{
    const Window2 *window2 = Window2::existing();
    // An existing window gives its current content geometry; otherwise the geometry it would open
    // with is saved.
    const QRect geometry =
        window2 ? QRect(window2->Left(), window2->Top(), window2->Width(), window2->Height())
                : window2OpeningGeometry(MenuBar3::instance()->heightInWindow());
    const QString error = prefModule::savePrefs(geometry);
    if (!error.isEmpty())
        reportSaveError(dataFilePath(QLatin1StringView(PrefsFileName)), error);
}

namespace {

// The number of OneReportPerFile objects alive now.
int g_actionDepth = 0;
// Paths already reported while the depth is above zero.
QSet<QString> g_reportedPaths;

// Shows one report about path, unless the action under way has told of it.
void report(const QString &path, const char *text, const QString &error)
{
    // Outside any action every failure is shown.
    if (g_actionDepth > 0) {
        if (g_reportedPaths.contains(path))
            return;
        g_reportedPaths.insert(path);
    }
    // QT_TRANSLATE_NOOP only marks the text for extraction, and the translation happens here. %1
    // is the path in native separators and %2 is the error.
    seams::messageBoxes().message(
        QCoreApplication::translate("tavix", text).arg(QDir::toNativeSeparators(path), error));
}

} // namespace

OneReportPerFile::OneReportPerFile()
{
    ++g_actionDepth;
}

OneReportPerFile::~OneReportPerFile()
{
    // Only the outermost object clears the set, so nested ones share it.
    if (--g_actionDepth == 0)
        g_reportedPaths.clear();
}

void reportSaveError(const QString &path, const QString &error)
{
    report(path, QT_TRANSLATE_NOOP("tavix", "Sorry, the file \"%1\" could not be saved!  %2"),
           error);
}

void reportReadError(const QString &path, const QString &error)
{
    report(path,
           QT_TRANSLATE_NOOP("tavix", "Sorry, the file \"%1\" could not be read!  %2  "
                                      "Tavix will leave it as it is."),
           error);
}

void reportFolderError(const QString &path, const QString &error)
{
    report(path, QT_TRANSLATE_NOOP("tavix", "Sorry, the folder \"%1\" could not be made!  %2"),
           error);
}

} // namespace tavix
