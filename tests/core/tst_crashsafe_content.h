#pragma once

// The contents the crash-safety child saves, one set per generation. Each
// file names its generation in every row, so a reader can rebuild exactly
// what a complete save of that generation holds and compare byte for byte.

#include "catalogue/CatalogueFile.h"
#include "core/RowTable.h"
#include "prefs/prefModule.h"
#include "records/RecordFile.h"

#include <QRect>
#include <QString>

namespace crashsafe {

// Its record file is "Doctors.txt".
inline constexpr char RecordTopic[] = "Doctors";

// Row counts change from one generation to the next, so a cut-off file has
// fewer rows than its generation calls for.
inline int rowCount(qint64 generation, int salt)
{
    return 1 + int((generation * 7919 + salt) % 160);
}

inline tavix::RowTable table(qint64 generation, int columns)
{
    tavix::RowTable rows(columns);
    const int count = rowCount(generation, columns);
    const QString g = QString::number(generation);
    const QString n = QString::number(count);
    for (int i = 0; i < count; ++i) {
        QStringList cells{QStringLiteral("row ") + QString::number(i), g, n};
        if (columns > 3)
            cells.append(QString(1 + (i * 13 + int(generation)) % 60, QLatin1Char('x')));
        if (columns > 4)
            cells.append(QStringLiteral("\u00e9\u4e2d"));
        rows.appendRow(cells);
    }
    return rows;
}

inline QByteArray catalogueBytes(qint64 generation)
{
    return table(generation, tavix::CatalogueColumns).toTabText();
}

inline QByteArray recordBytes(qint64 generation)
{
    return table(generation, tavix::RecordColumns).toTabText();
}

// The generation is split over the two position values, which stay far
// within the range loadPrefs keeps.
inline void setWindow1(qint64 generation)
{
    using namespace tavix::prefModule;
    Window1Top = int(generation / 10000);
    Window1Left = int(generation % 10000);
    Window1Width = 100 + int(generation % 997);
    Window1Height = 100 + int(generation % 991);
}

inline QRect window2(qint64 generation)
{
    return QRect(int(generation % 10000), int(generation / 10000), 300 + int(generation % 83),
                 200 + int(generation % 89));
}

inline QByteArray prefsBytes(qint64 generation)
{
    setWindow1(generation);
    return tavix::prefModule::prefsText(window2(generation));
}

} // namespace crashsafe
