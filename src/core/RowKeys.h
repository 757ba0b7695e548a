#pragma once

#include "core/RowTable.h"

#include <QStringView>
#include <QVarLengthArray>

#include <cstddef>

namespace tavix {

// How rows of different tables are told apart, whichever way each table
// keeps its cells (UTF-8 of a loaded file, UTF-16 typed since, Windows-1252).

// A hash of a row's text: rows that RowTable::rowEquals() calls equal hash
// alike.
size_t rowHash(const RowTable &table, int row, size_t seed = 0);

// Whether two rows have the same name as Tavix compares names: Qt's text
// equality ignoring letter case, nothing trimmed.
bool sameName(const RowTable &a, int rowA, const RowTable &b, int rowB);

// A row's name with its letter case folded unit by unit as Qt folds it to
// compare: names that sameName() calls equal fold to the same units. Read
// from a loaded file's bytes without a string in between.
class FoldedName
{
public:
    FoldedName(const RowTable &table, int row);
    explicit FoldedName(QStringView name);

    const char16_t *units() const { return m_units.constData(); }
    qsizetype size() const { return m_units.size(); }
    size_t hash(size_t seed = 0) const;
    // Whether equal units say the names are equal. Not where a surrogate
    // pair folded: only its low half is kept, so different names may fold
    // alike, and sameName() must tell.
    bool settles() const { return m_settles; }

private:
    void fold(QStringView name);
    bool foldUtf8(QByteArrayView bytes);

    QVarLengthArray<char16_t, 64> m_units;
    bool m_settles = true;
};

} // namespace tavix
