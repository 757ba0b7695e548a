#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Rows written compactly for a test: rows split at '|', cells at ','; each
// row is padded to the columns and written as the data files hold it, every
// cell followed by a TAB and the row by LF.
inline QByteArray tabRows(const QString &rows, int columns = 4)
{
    QByteArray out;
    if (rows.isEmpty())
        return out;
    for (const QString &row : rows.split(u'|')) {
        QStringList cells = row.split(u',');
        while (cells.size() < columns)
            cells.append(QString());
        for (const QString &cell : cells)
            out += cell.toUtf8() + '\t';
        out += '\n';
    }
    return out;
}
