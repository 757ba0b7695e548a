/*
 * Reads and writes the two windows' positions and sizes as "#" directive lines. loadPrefs reads
 * the file into gDirectives through extractDirectives, and applyDirectives then turns the
 * Window1Position and Window2Position directives into the eight globals. savePrefs writes them
 * back, but leaves the file alone when it already holds the same bytes. gDirectives only grows
 * between calls to reset, so loading twice applies both files' directives in order.
 */
#include "prefs/prefModule.h"

#include "core/DataFolder.h"
#include "core/TextFile.h"
#include "core/ValueOf.h"

#include <QFile>

#include <algorithm>

namespace tavix::prefModule {

QList<directiveClass> gDirectives{directiveClass{}};

int Window1Top = 0;
int Window1Left = 0;
int Window1Width = 0;
int Window1Height = 0;
int Window2Top = 0;
int Window2Left = 0;
int Window2Width = 0;
int Window2Height = 0;

namespace {

QString prefsPath()
{
    return dataFilePath(QLatin1StringView(PrefsFileName));
}

// Far beyond any screen, yet small enough that a position plus a size, or a
// cascade offset, never overflows an int.
constexpr int GeometryLimit = 16777215;

// Splits the text on commas into top, left, width and height, and sets the remaining values to 0
// once the text runs out. Example: "10,20" gives top 10 and left 20; start then reaches 6, past
// the 5 characters, so width and height are 0. A value of 99999999 is held at 16777215.
void setFromText(QStringView text, int &top, int &left, int &width, int &height)
{
    int *targets[] = {&top, &left, &width, &height};
    qsizetype start = 0;
    for (int piece = 0; piece < 4; ++piece) {
        if (start > text.size()) {
            *targets[piece] = 0;
            continue;
        }
        qsizetype comma = text.indexOf(u',', start);
        if (comma < 0)
            comma = text.size();
        *targets[piece] =
            std::clamp(valueOf(text.sliced(start, comma - start)), -GeometryLimit, GeometryLimit);
        start = comma + 1;
    }
}

} // namespace

void appendDirectives(QStringView text)
{
    forEachLine(text, [](QStringView line) {
        const QChar first = line.isEmpty() ? QChar() : line.front();
        if (first != u'#' && first != u'\'')
            return false;
        if (first == u'#') {
            // blank is at least 1 here, since the line begins with '#'. Example: "#Window1Position
            // 150,150,600,280" gives the name "window1position" and the text "150,150,600,280".
            const qsizetype blank = line.indexOf(u' ');
            if (blank > 0) {
                gDirectives.append({line.sliced(1, blank - 1).toString().toLower(),
                                    line.sliced(blank + 1).toString()});
            }
        }
        return true;
    });
}

bool extractDirectives(const QString &path)
{
    if (path.isEmpty())
        return false;
    const FileRead read = readWholeFile(path);
    if (!read.value)
        return false;
    appendDirectives(decodeText(*read.value));
    return true;
}

void applyDirectives()
{
    for (qsizetype i = 1; i < gDirectives.size(); ++i) {
        const directiveClass &d = gDirectives.at(i);
        // A readable file without a window's directive leaves that window's globals as they were,
        // not at loadPrefs' defaults. Names other than these two are ignored.
        if (d.name.compare(u"Window1Position", Qt::CaseInsensitive) == 0)
            setFromText(d.text, Window1Top, Window1Left, Window1Width, Window1Height);
        else if (d.name.compare(u"Window2Position", Qt::CaseInsensitive) == 0)
            setFromText(d.text, Window2Top, Window2Left, Window2Width, Window2Height);
    }
}

void reset()
{
    gDirectives = {directiveClass{}};
    Window1Top = Window1Left = Window1Width = Window1Height = 0;
    Window2Top = Window2Left = Window2Width = Window2Height = 0;
}

void loadPrefs()
{
    if (!extractDirectives(prefsPath())) {
        Window1Top = 150;
        Window1Left = 150;
        Window1Width = 600;
        Window1Height = 280;
        Window2Top = 150;
        Window2Left = 150;
        Window2Width = 800;
        Window2Height = 400;
        return;
    }
    applyDirectives();
}

QByteArray prefsText(const QRect &window2)
{
    const auto line = [](const char *directive, int top, int left, int width,
                         int height) -> QByteArray {
        return QByteArray(directive) + QByteArray::number(top) + ',' + QByteArray::number(left) +
               ',' + QByteArray::number(width) + ',' + QByteArray::number(height) + '\n';
    };
    // Example: Window1 at 150,150 and sized 600 by 280 gives the line "#Window1Position
    // 150,150,600,280". The rectangle supplies Window2's values in the same top, left, width,
    // height order.
    return line("#Window1Position ", Window1Top, Window1Left, Window1Width, Window1Height) +
           line("#Window2Position ", window2.top(), window2.left(), window2.width(),
                window2.height());
}

FileResult savePrefs(const QRect &window2Geometry)
{
    const QByteArray text = prefsText(window2Geometry);
    // Most quits leave the windows where they were: a file that already
    // holds these very bytes is neither replaced nor synced again.
    QFile current(prefsPath());
    // The size is compared first, so a file of another length, or no file at all, is not read
    // before the write.
    if (current.size() == text.size() && current.open(QIODevice::ReadOnly) &&
        current.readAll() == text)
        return {};
    return writeFileAtomically(prefsPath(), text);
}

} // namespace tavix::prefModule
