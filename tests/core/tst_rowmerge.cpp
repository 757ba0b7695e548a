/*
 * Tests mergeRows(), a three-way merge of a base table with our version and their version that
 * reports the merged rows, whether any conflict arose and how many rows came from theirs or were
 * removed because of it. Tables are built from the short row notation that tabRows() turns into
 * file bytes, either read as loaded bytes or retyped as edited text, and each form must merge
 * alike. mergePlainly() is a slow model of the same rules: sameAsByNameAndPlace() checks the real
 * merge against it on thousands of random versions. Further tests cover Names::Unique merges,
 * looksEmptiedOrCut() on versions that lost many rows, and endsWithinALine() on files whose last
 * line may lack a line end.
 */
#include "core/RowMerge.h"

#include "core/ChangedElsewhere.h"

#include "TabRows.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

using namespace tavix;

namespace {

// Goes through tabRows() and fromFileBytes(), so the cells are held as a loaded file holds them.
RowTable read(const QString &rows, int columns)
{
    return RowTable::fromFileBytes(tabRows(rows, columns), columns);
}

// The same rows as the user types them: cells kept as UTF-16, not bytes.
RowTable typed(const QString &rows, int columns)
{
    // Reads the rows first, then copies each row's texts into a fresh table with appendRow(); the
    // result has the same text as read() but none of the file's bytes behind it.
    const RowTable loaded = read(rows, columns);
    RowTable table(columns);
    for (int r = 0; r < loaded.rowCount(); ++r)
        table.appendRow(loaded.rowTexts(r));
    return table;
}

// The merge worked out the plain way, every row looked up by name and
// place among its namesakes in each version: what mergeRows() must give,
// however it gets there. Names are ASCII, so folded is lowercase.
struct PlainMerge
{
    QList<QStringList> rows;
    bool conflict = false;
};

// Each row gets a key of its lowercased name and its place among earlier rows of that name. A row
// of ours and a row of theirs meet when their keys are equal. For example, A,1|a,2|B,3 gives the
// keys (a,0), (a,1) and (b,0), so the second row meets whichever row of another version is that
// version's second row named a or A.
PlainMerge mergePlainly(const QList<QStringList> &base, const QList<QStringList> &ours,
                        const QList<QStringList> &theirs)
{
    using Key = std::pair<QString, int>;
    // The counter for a name starts at zero in std::map and goes up once per row, so namesakes get
    // places 0, 1, 2 in the order they stand.
    const auto keys = [](const QList<QStringList> &rows) {
        QList<Key> out;
        std::map<QString, int> seen;
        for (const QStringList &row : rows) {
            const QString name = row[0].toLower();
            out.append({name, seen[name]++});
        }
        return out;
    };
    const QList<Key> baseKeys = keys(base), oursKeys = keys(ours), theirsKeys = keys(theirs);
    // indexOf() gives -1 where the key is absent, and the code below uses that as "not in that
    // version".
    const auto find = [](const QList<Key> &in, const Key &key) { return int(in.indexOf(key)); };

    PlainMerge merged;
    // Names both versions changed, one of them by removing a row of it, that
    // stand on more than one row: their rows stay ours, and that is a
    // conflict.
    std::map<QString, std::array<int, 3>> counts;
    // Entry [0] is set once any row of ours with this name is new or differs from the base row
    // with the same key; entry [1] does the same for theirs. Rows that only lost namesakes are
    // caught by the counts instead.
    std::map<QString, std::array<bool, 2>> changed;
    for (const Key &key : baseKeys)
        ++counts[key.first][0];
    for (int o = 0; o < ours.size(); ++o) {
        ++counts[oursKeys[o].first][1];
        const int b = find(baseKeys, oursKeys[o]);
        changed[oursKeys[o].first][0] |= b < 0 || ours[o] != base[b];
    }
    for (int t = 0; t < theirs.size(); ++t) {
        ++counts[theirsKeys[t].first][2];
        const int b = find(baseKeys, theirsKeys[t]);
        changed[theirsKeys[t].first][1] |= b < 0 || theirs[t] != base[b];
    }
    std::set<QString> unclear;
    for (const auto &[name, n] : counts) {
        // A side has touched a name when it changed one of its rows or holds a different number of
        // them than the base.
        const bool here = changed[name][0] || n[1] != n[0];
        const bool there = changed[name][1] || n[2] != n[0];
        // Example: base Anna,1|Anna,2, ours Anna,2, theirs Anna,1|Anna,22 gives counts {2,1,2}.
        // Both sides touched Anna, ours holds fewer rows than the base, and there are up to two
        // rows of the name, so Anna is unclear and gets a conflict.
        if (here && there && (n[1] < n[0] || n[2] < n[0]) && std::max({n[0], n[1], n[2]}) > 1) {
            unclear.insert(name);
            merged.conflict = true;
        }
    }
    // Each entry is ours' row, theirs' row where that replaces it, or empty where the row is
    // dropped. oursOf records, for each row of theirs, the row of ours it met, or -1 where it met
    // none.
    QList<std::optional<QStringList>> mine; // per row of ours: what stays of it
    std::vector<int> oursOf(size_t(theirs.size()), -1);
    for (int o = 0; o < ours.size(); ++o) {
        if (unclear.count(oursKeys[o].first)) {
            mine.append(ours[o]);
            continue;
        }
        const int b = find(baseKeys, oursKeys[o]);
        const int t = find(theirsKeys, oursKeys[o]);
        // Rows of an unclear name are kept as ours and never paired, so their rows in theirs are
        // skipped further down.
        mine.append(ours[o]);
        // A row added here is kept. It pairs with theirs only when theirs added the same key with
        // identical cells. Otherwise theirs' row stays unpaired and is added as well, as "added in
        // both under one name, unlike" expects.
        if (b < 0) {
            if (t >= 0 && theirs[t] == ours[o])
                oursOf[size_t(t)] = o;
        } else if (t < 0) {
            if (ours[o] == base[b])
                mine.last().reset();
        } else {
            oursOf[size_t(t)] = o;
            if (ours[o] == base[b])
                mine.last() = theirs[t];
            else if (theirs[t] != base[b] && theirs[t] != ours[o])
                merged.conflict = true;
        }
    }
    // Where each of theirs goes: after a row of ours (-1 first, ours.size() last).
    std::map<int, QList<QStringList>> after;
    // previous is the last row of ours paired with a row of theirs seen so far. Unpaired rows of
    // theirs are placed after it, so they keep their place relative to the rows around them.
    int previous = -1;
    bool gone = false;
    for (int t = 0; t < theirs.size(); ++t) {
        if (oursOf[size_t(t)] >= 0) {
            previous = oursOf[size_t(t)];
            gone = false;
            continue;
        }
        if (unclear.count(theirsKeys[t].first))
            continue;
        const int b = find(baseKeys, theirsKeys[t]);
        // A row theirs kept unchanged but ours removed is dropped here. Rows that follow it in
        // theirs have lost the row they stood after.
        if (find(oursKeys, theirsKeys[t]) < 0 && b >= 0 && theirs[t] == base[b]) {
            gone = true;
            continue;
        }
        // After such a removed row, the next added rows go to the end. Example, "added there after
        // a row removed here": base A|B|C, ours A|C, theirs A|B|N|C. Here B sets gone, N goes to
        // after[2], and the result is A|C|N.
        if (gone) {
            previous = int(ours.size());
            gone = false;
        }
        after[previous].append(theirs[t]);
    }
    // Rows theirs put before any paired row come first, then each kept row of ours followed by
    // what theirs put after it, then the rows sent to the end.
    merged.rows += after[-1];
    for (int o = 0; o < ours.size(); ++o) {
        if (mine[o])
            merged.rows.append(*mine[o]);
        merged.rows += after[o];
    }
    merged.rows += after[int(ours.size())];
    return merged;
}

// Every cell is followed by a TAB and every row ends with LF, in UTF-8, the same form the tests
// expect toTabText() to give for rows that were changed.
QByteArray tabTextOf(const QList<QStringList> &rows)
{
    QByteArray out;
    for (const QStringList &row : rows)
        out += row.join(u'\t').toUtf8() + "\t\n";
    return out;
}

} // namespace

// Each slot with a _data partner is run once per row that the partner adds with QTest::newRow() or
// addRow().
class tst_RowMerge : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void uniqueNames_data();
    void uniqueNames();
    void emptiedOrCut_data();
    void emptiedOrCut();
    void lastLineEnds_data();
    void lastLineEnds();
    void textNotBytes_data();
    void textNotBytes();
    void oneSideUnchanged_data();
    void oneSideUnchanged();
    void everyRowReplaced();
    void sameAsByNameAndPlace();
};

// Rows use the short notation: '|' between rows and ',' between cells. fromTheirs and
// removedByTheirs are the counts the merge must report. In "not the same name" a trailing blank
// makes "Anna " a new name, so one row is taken from theirs and one is removed by it.
void tst_RowMerge::merge_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("merged");
    QTest::addColumn<bool>("conflict");
    QTest::addColumn<int>("fromTheirs");
    QTest::addColumn<int>("removedByTheirs");

    const auto row = [](const char *name, int columns, const char *base, const char *ours,
                        const char *theirs, const char *merged, bool conflict, int fromTheirs,
                        int removedByTheirs) {
        // The literals are read as UTF-8, so names beyond ASCII reach the merge as their
        // characters.
        QTest::newRow(name) << columns << QString::fromUtf8(base) << QString::fromUtf8(ours)
                            << QString::fromUtf8(theirs) << QString::fromUtf8(merged) << conflict
                            << fromTheirs << removedByTheirs;
    };
    row("nothing changed", 4, "A,1|B,2|C,3", "A,1|B,2|C,3", "A,1|B,2|C,3", "A,1|B,2|C,3", false, 0,
        0);
    row("all empty", 4, "", "", "", "", false, 0, 0);
    row("added here", 4, "A,1|B,2", "A,1|N,9|B,2", "A,1|B,2", "A,1|N,9|B,2", false, 0, 0);
    row("added there at the end", 4, "A,1|B,2", "A,1|B,2", "A,1|B,2|N,9", "A,1|B,2|N,9", false, 1,
        0);
    row("added there in the middle", 4, "A,1|B,2|C,3", "A,1|B,2|C,3", "A,1|N,9|B,2|C,3",
        "A,1|N,9|B,2|C,3", false, 1, 0);
    row("added there first", 4, "A,1|B,2", "A,1|B,2", "N,9|A,1|B,2", "N,9|A,1|B,2", false, 1, 0);
    row("added there, several in a run", 4, "A,1|B,2", "A,1|B,2", "A,1|M,8|N,9|B,2",
        "A,1|M,8|N,9|B,2", false, 2, 0);
    row("added there after a row removed here", 4, "A,1|B,2|C,3", "A,1|C,3", "A,1|B,2|N,9|C,3",
        "A,1|C,3|N,9", false, 1, 0);
    row("added there after a row added there after one removed here", 4, "A,1|B,2|C,3",
        "A,1|C,3|D,4", "A,1|B,2|M,8|N,9|C,3|D,4", "A,1|C,3|D,4|M,8|N,9", false, 2, 0);
    // Theirs' row added after A,1 is placed right after A,1, ahead of ours' row added there, and
    // it counts as the one row taken from theirs.
    row("added in both", 4, "A,1", "A,1|M,8", "A,1|N,9", "A,1|N,9|M,8", false, 1, 0);
    row("added in both alike", 4, "A,1", "A,1|N,9", "A,1|N,9", "A,1|N,9", false, 0, 0);
    row("added in both under one name, unlike", 4, "A,1", "A,1|N,8", "A,1|N,9", "A,1|N,9|N,8",
        false, 1, 0);
    row("changed here", 4, "A,1|B,2|C,3", "A,1|B,22|C,3", "A,1|B,2|C,3", "A,1|B,22|C,3", false, 0,
        0);
    row("changed there", 4, "A,1|B,2|C,3", "A,1|B,2|C,3", "A,1|B,2,x,y|C,3", "A,1|B,2,x,y|C,3",
        false, 1, 0);
    row("changed there, in our order", 4, "A,1|B,2|C,3", "C,3|B,2|A,1", "A,1|B,22|C,3",
        "C,3|B,22|A,1", false, 1, 0);
    row("removed here", 4, "A,1|B,2|C,3", "A,1|C,3", "A,1|B,2|C,3", "A,1|C,3", false, 0, 0);
    row("removed there", 4, "A,1|B,2|C,3", "A,1|B,2|C,3", "A,1|C,3", "A,1|C,3", false, 0, 1);
    row("removed in both", 4, "A,1|B,2|C,3", "A,1|C,3", "A,1|C,3", "A,1|C,3", false, 0, 0);
    row("all removed there", 4, "A,1|B,2", "A,1|B,2", "", "", false, 0, 2);
    row("changed here, removed there", 4, "A,1|B,2|C,3", "A,1|B,22|C,3", "A,1|C,3", "A,1|B,22|C,3",
        false, 0, 0);
    row("removed here, changed there", 4, "A,1|B,2|C,3", "A,1|C,3", "A,1|B,22|C,3", "A,1|B,22|C,3",
        false, 1, 0);
    row("removed here, changed there after a row removed here", 4, "A,1|B,2|C,3", "C,3",
        "A,1|B,22|C,3", "C,3|B,22", false, 1, 0);
    row("changed in both alike", 4, "A,1|B,2", "A,1|B,22", "A,1|B,22", "A,1|B,22", false, 0, 0);
    // Unlike changes to the same row keep ours' text; unlike changes elsewhere still merge, as the
    // next row shows with C,33 and D,4.
    row("changed in both unlike", 4, "A,1|B,2|C,3", "A,1|B,22|C,3", "A,1|B,23|C,3", "A,1|B,22|C,3",
        true, 0, 0);
    row("changed in both unlike, other rows still merged", 4, "A,1|B,2|C,3", "A,11|B,22|C,3",
        "A,1|B,23|C,33|D,4", "A,11|B,22|C,33|D,4", true, 2, 0);
    row("one cell changed in each, unlike", 4, "A,1,x", "A,1,y", "A,2,x", "A,1,y", true, 0, 0);
    // Names that repeat meet by their place among their namesakes.
    row("repeated name, second changed there", 4, "Anna,1|Anna,2", "Anna,1|Anna,2",
        "Anna,1|Anna,22", "Anna,1|Anna,22", false, 1, 0);
    // Once both changed a name's rows and one of them removed one, places
    // no longer tell which is which: that name's rows stay ours.
    row("repeated name, first removed here, second changed there", 4, "Anna,1|Anna,2", "Anna,2",
        "Anna,1|Anna,22", "Anna,2", true, 0, 0);
    row("repeated name, first removed here, second removed there", 4, "A,1|A,2|B,3", "A,2|B,3",
        "A,1|B,3", "A,2|B,3", true, 0, 0);
    row("repeated name, first removed here, row added there", 4, "A,1|A,2|B,3", "A,2|B,3",
        "A,1|A,2|B,3|N,9", "A,2|B,3|N,9", false, 1, 0);
    row("repeated name, one added in both, unlike", 4, "A,1|B,2", "A,1|A,8|B,2", "A,1|A,9|B,2",
        "A,1|A,9|A,8|B,2", false, 1, 0);
    // The row added in front shifts places, so ours' A,1 meets theirs' A,22 at place 1. Both
    // differ from the base's A,2 there, which gives a conflict, and ours is kept.
    row("repeated name, one added before here, last changed there", 4, "A,1|A,2", "A,0|A,1|A,2",
        "A,1|A,22", "A,0|A,1|A,2", true, 0, 0);
    // Both versions hold two rows of A, so places still line up and each side's change to its own
    // row is taken.
    row("repeated name, same number, both changed", 4, "A,1|A,2", "A,11|A,2", "A,1|A,22",
        "A,11|A,22", false, 1, 0);
    row("repeated name, a third added there", 4, "Anna,1|B,2|Anna,2", "Anna,1|B,2|Anna,2",
        "Anna,1|B,2|Anna,2|Anna,3", "Anna,1|B,2|Anna,2|Anna,3", false, 1, 0);
    row("repeated name, changed unlike in both", 4, "Anna,1|Anna,2", "Anna,1|Anna,21",
        "Anna,1|Anna,22", "Anna,1|Anna,21", true, 0, 0);
    // Names meet without regard to letter case; the text itself is exact.
    row("letter case of a name changed there", 4, "Anna,1|B,2", "Anna,1|B,2", "ANNA,1|B,2",
        "ANNA,1|B,2", false, 1, 0);
    // Names meet ignoring letter case, but the cell texts differ exactly, so each side changed the
    // row unlike the other.
    row("letter case of a name changed in both, unlike", 4, "Anna,1", "anna,1", "ANNA,1", "anna,1",
        true, 0, 0);
    row("letter case differs, value changed there", 4, "anna,1", "anna,1", "ANNA,2", "ANNA,2",
        false, 1, 0);
    // Cases beyond ASCII, the Kelvin sign and a letter beyond the Basic Multilingual Plane must
    // meet their lowercase forms as the merge folds them. mergePlainly's toLower() is only relied
    // on for ASCII names.
    row("letter case beyond ASCII", 4, "émile,1|Ørsted,2", "émile,1|Ørsted,2", "ÉMILE,1|øRSTED,22",
        "ÉMILE,1|øRSTED,22", false, 2, 0);
    row("KELVIN SIGN is a capital k", 4, "kelvin,1", "kelvin,1", "\u212Aelvin,2", "\u212Aelvin,2",
        false, 1, 0);
    row("not the same name", 4, "Anna,1", "Anna,1", "Anna ,1", "Anna ,1", false, 1, 1);
    row("a name beyond the plane, in letter case", 4, "\U00010428x,1", "\U00010428x,1",
        "\U00010400X,2", "\U00010400X,2", false, 1, 0);
    // The catalogue: a Topic and its four column names.
    row("catalogue, unchanged", 5, "Doctors,Name,Phone|Pets,Name", "Doctors,Name,Phone|Pets,Name",
        "Doctors,Name,Phone|Pets,Name", "Doctors,Name,Phone|Pets,Name", false, 0, 0);
    // Five columns: the renamed Topic counts once from theirs and its old name once as removed by
    // theirs.
    row("catalogue, Topic renamed there, one added here", 5, "Doctors,Name,Phone",
        "Doctors,Name,Phone|Pets,Name", "Medics,Name,Phone", "Medics,Name,Phone|Pets,Name", false,
        1, 1);
    row("catalogue, column renamed there", 5, "Doctors,Name,Phone|Pets,Name",
        "Doctors,Name,Phone|Pets,Name", "Doctors,Name,Telephone|Pets,Name",
        "Doctors,Name,Telephone|Pets,Name", false, 1, 0);
    row("catalogue, fifth column changed in both, unlike", 5, "Doctors,Name,,,", "Doctors,Name,,,x",
        "Doctors,Name,,,y", "Doctors,Name,,,x", true, 0, 0);
}

// Runs each row twice, once with ours read from bytes and once as typed, because the merge must
// not depend on how a cell is held.
void tst_RowMerge::merge()
{
    QFETCH(int, columns);
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QString, merged);
    QFETCH(bool, conflict);
    QFETCH(int, fromTheirs);
    QFETCH(int, removedByTheirs);

    // Our rows as a file holds them, and as typed: the same text kept
    // another way must merge alike.
    for (const bool oursTyped : {false, true}) {
        const RowTable oursTable = oursTyped ? typed(ours, columns) : read(ours, columns);
        const Merged result = mergeRows(read(base, columns), oursTable, read(theirs, columns));
        const QByteArray what = oursTyped ? "ours typed" : "ours read";
        // Compares the saved bytes, so cell text and line form both have to match.
        QVERIFY2(result.rows.toTabText() == tabRows(merged, columns),
                 what + ": merged to\n" + result.rows.toTabText());
        QVERIFY2(result.conflict == conflict, what);
        // conflicts is a count; it must be above zero exactly when the conflict flag is set.
        QCOMPARE(result.conflicts > 0, conflict);
        QCOMPARE(result.fromTheirs, fromTheirs);
        QCOMPARE(result.removedByTheirs, removedByTheirs);
        // The merged table keeps the column count of its inputs.
        QCOMPARE(result.rows.columnCount(), columns);
    }
}

// Rows are the same where their text is, however the file spells it: a
// line without its last TABs, in Windows-1252, or after a CR.
void tst_RowMerge::textNotBytes_data()
{
    // Each row holds base bytes and theirs' bytes; merged is the save expected, and fromTheirs is
    // 0 where theirs differs from the base only in how the same text is spelled.
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QByteArray>("merged");
    QTest::addColumn<int>("fromTheirs");

    QTest::newRow("TABs left off")
        << QByteArray("A\t1\t\t\t\nB\t\t\tx\t\n") << QByteArray("A\t1\nB\t\t\tx\n")
        << QByteArray("A\t1\t\t\t\nB\t\t\tx\t\n") << 0;
    QTest::newRow("a cell moved to the next column")
        << QByteArray("A\t1\t\t\t\n") << QByteArray("A\t\t1\t\t\n") << QByteArray("A\t\t1\t\t\n")
        << 1;
    QTest::newRow("Windows-1252, same text")
        << QByteArray("\xC3\x89mile\t1\t\t\t\n") << QByteArray("\xC9mile\t1\t\t\t\n")
        << QByteArray("\xC3\x89mile\t1\t\t\t\n") << 0;
    QTest::newRow("Windows-1252, changed")
        << QByteArray("\xC3\x89mile\t1\t\t\t\n") << QByteArray("\xC9mile\t2\t\t\t\n")
        << QByteArray("\xC3\x89mile\t2\t\t\t\n") << 1;
    QTest::newRow("Windows-1252, name in other letter case")
        << QByteArray("\xC3\xA9mile\t1\t\t\t\n") << QByteArray("\xC9mile\t2\t\t\t\n")
        << QByteArray("\xC3\x89mile\t2\t\t\t\n") << 1;
    QTest::newRow("CR LF line ends")
        << QByteArray("A\t1\t\t\t\nB\t2\t\t\t\n") << QByteArray("A\t1\t\t\t\r\nB\t3\t\t\t\r\n")
        << QByteArray("A\t1\t\t\t\nB\t3\t\t\t\n") << 1;
}

void tst_RowMerge::textNotBytes()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, theirs);
    QFETCH(QByteArray, merged);
    QFETCH(int, fromTheirs);

    const RowTable baseTable = RowTable::fromFileBytes(base, 4);
    // Ours is the base table itself, so every difference the merge sees comes from theirs, and
    // nothing can be removed by theirs or clash.
    const Merged result = mergeRows(baseTable, baseTable, RowTable::fromFileBytes(theirs, 4));
    QCOMPARE(result.rows.toTabText(), merged);
    QCOMPARE(result.fromTheirs, fromTheirs);
    QCOMPARE(result.removedByTheirs, 0);
    QVERIFY(!result.conflict);
}

// Where one version is the base, the merge is the other one, whatever it
// did to its rows short of moving them. Names that repeat meet by their
// place among their namesakes, so a row added among them there shifts
// which rows meet: that holds for changes here only.
void tst_RowMerge::oneSideUnchanged_data()
{
    QTest::addColumn<bool>("theirsUnchanged");
    QTest::newRow("changed here, names repeating") << true;
    QTest::newRow("changed there, names unique") << false;
}

// With a fixed seed, 5000 rows are edited at random in one version while the other stays the base;
// the merge must give the edited version byte for byte. When ours is the changed side, names come
// from only 400 values, so they repeat.
void tst_RowMerge::oneSideUnchanged()
{
    QFETCH(bool, theirsUnchanged);
    constexpr int Columns = 4;
    constexpr int Rows = 5000;
    // A fixed seed makes every run draw the same names and edits.
    QRandomGenerator random(20261213);
    // In any letter case; few names where they repeat.
    const auto name = [&](int unique) {
        const QString n = theirsUnchanged ? QStringLiteral("Name%1").arg(random.bounded(400))
                                          : QStringLiteral("Name%1").arg(unique);
        return random.bounded(2) ? n.toUpper() : n;
    };
    QByteArray baseBytes;
    for (int r = 0; r < Rows; ++r)
        baseBytes += name(r).toUtf8() + '\t' + QByteArray::number(r) + "\t\t\t\n";
    const RowTable base = RowTable::fromFileBytes(baseBytes, Columns);

    RowTable changed = base;
    // Walking from the last row back, a removal or an insertion after row r only moves rows
    // already visited, so r still points at the row it was drawn for.
    for (int r = changed.rowCount() - 1; r >= 0; --r) {
        switch (random.bounded(10)) {
        case 0:
            changed.setCell(r, 1, QStringLiteral("changed %1").arg(r));
            break;
        case 1:
            changed.removeRow(r);
            break;
        case 2:
            changed.setCell(r, 0, changed.cellText(r, 0).toLower());
            break;
        case 3:
            // A new row after row r.
            changed.appendRow(QStringList{name(Rows + r), QStringLiteral("added %1").arg(r)});
            // appendRow() puts the new row last, and moveRows() then takes that one row to just
            // below row r.
            changed.moveRows(changed.rowCount() - 1, 1, r + 1);
            break;
        default:
            break;
        }
    }
    // Ours is the base in one case and theirs is the base in the other, so exactly one side
    // differs from it.
    const Merged merged =
        theirsUnchanged ? mergeRows(base, changed, base) : mergeRows(base, base, changed);
    QVERIFY(!merged.conflict);
    const QByteArray expected = changed.toTabText();
    const QByteArray got = merged.rows.toTabText();
    // Only the two sizes are printed, since the tables are too large to show.
    QVERIFY2(
        got == expected,
        qPrintable(QStringLiteral("%1 bytes instead of %2").arg(got.size()).arg(expected.size())));
}

// More names than any one version holds: every row of the base removed
// there and as many others added.
void tst_RowMerge::everyRowReplaced()
{
    // 80 base names A0 to A79 and 80 others B0 to B79, so theirs shares no name with the base, and
    // 160 names appear across the versions.
    QStringList base;
    QStringList theirs;
    for (int r = 0; r < 80; ++r) {
        base.append(QStringLiteral("A%1,%1").arg(r));
        theirs.append(QStringLiteral("B%1,%1").arg(r));
    }
    const RowTable baseTable = read(base.join(u'|'), 4);
    const RowTable theirsTable = read(theirs.join(u'|'), 4);
    const Merged merged = mergeRows(baseTable, baseTable, theirsTable);
    QCOMPARE(merged.rows.toTabText(), theirsTable.toTabText());
    QCOMPARE(merged.removedByTheirs, 80);
    QCOMPARE(merged.fromTheirs, 80);
}

// Versions made at random from few names, so that most repeat, with every
// kind of change on both sides: rows changed, added, removed, moved, and
// names changed in letter case or renamed.
void tst_RowMerge::sameAsByNameAndPlace()
{
    // Ten names, values 0 to 2 and uppercasing one row in four make repeated names and equal rows
    // common, which is where placing rows among namesakes matters.
    QRandomGenerator random(7);
    const QStringList pool{u"Anna"_qs, u"Bob"_qs,  u"Carl"_qs, u"Dora"_qs, u"Emil"_qs,
                           u"Fred"_qs, u"Gina"_qs, u"Hugo"_qs, u"Ida"_qs,  u"Jon"_qs};
    const auto newRow = [&] {
        QString name = pool[random.bounded(int(pool.size()))];
        if (random.bounded(4) == 0)
            name = name.toUpper();
        return QStringList{name, QString::number(random.bounded(3)), QString(), QString()};
    };
    const auto edit = [&](QList<QStringList> rows) {
        // Up to five edits per version, and possibly none, so an unchanged side is tested as well.
        const int edits = random.bounded(6);
        for (int e = 0; e < edits; ++e) {
            const int at = rows.isEmpty() ? 0 : random.bounded(int(rows.size()));
            // An empty list always takes case 0, the insertion, since the other cases need a row
            // to act on.
            switch (rows.isEmpty() ? 0 : random.bounded(6)) {
            case 0:
                rows.insert(random.bounded(int(rows.size()) + 1), newRow());
                break;
            case 1:
                rows.removeAt(at);
                break;
            case 2:
                rows[at][1] = QString::number(random.bounded(3));
                break;
            case 3:
                // Either lowercases the name in place or swaps it for a pool name, which may
                // rename the row or only change its case.
                rows[at][0] = random.bounded(2) ? rows[at][0].toLower() : newRow()[0];
                break;
            case 4:
                rows.move(at, random.bounded(int(rows.size())));
                break;
            default:
                rows[at][2] += u'x';
                break;
            }
        }
        return rows;
    };
    // Goes through file bytes, so mergeRows() works on tables held as loaded.
    const auto table = [](const QList<QStringList> &rows) {
        return RowTable::fromFileBytes(tabTextOf(rows), 4);
    };
    // Only rows and the conflict flag are checked; the model does not count fromTheirs or
    // removedByTheirs.
    for (int trial = 0; trial < 3000; ++trial) {
        QList<QStringList> base;
        for (int r = random.bounded(30); r > 0; --r)
            base.append(newRow());
        const QList<QStringList> ours = edit(base);
        const QList<QStringList> theirs = edit(base);
        const PlainMerge expected = mergePlainly(base, ours, theirs);
        const Merged merged = mergeRows(table(base), table(ours), table(theirs));
        // On failure, the message holds all three versions and the merge, as tab text.
        const QByteArray what = "trial " + QByteArray::number(trial) + ", base\n" +
                                tabTextOf(base) + "ours\n" + tabTextOf(ours) + "theirs\n" +
                                tabTextOf(theirs) + "merged\n" + merged.rows.toTabText();
        QVERIFY2(merged.rows.toTabText() == tabTextOf(expected.rows), what.constData());
        QVERIFY2(merged.conflict == expected.conflict, what.constData());
    }
}

// Five columns, merged with Names::Unique. Where the default merge keeps two unlike rows added
// under one name, this mode keeps ours and marks a conflict, and letter case alone still makes the
// two rows unlike.
void tst_RowMerge::uniqueNames_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("merged");
    QTest::addColumn<bool>("conflict");
    // A catalogue: Topics and their column names.
    QTest::newRow("Topic added in both, unlike") << "Doctors,Name"
                                                 << "Doctors,Name|Pets,Name"
                                                 << "Doctors,Name|Pets,Kind"
                                                 << "Doctors,Name|Pets,Name" << true;
    QTest::newRow("Topic added in both, other letter case") << "Doctors,Name"
                                                            << "Doctors,Name|Pets,Name"
                                                            << "Doctors,Name|pets,Name"
                                                            << "Doctors,Name|Pets,Name" << true;
    QTest::newRow("Topic added in both, alike") << "Doctors,Name"
                                                << "Doctors,Name|Pets,Name"
                                                << "Doctors,Name|Pets,Name"
                                                << "Doctors,Name|Pets,Name" << false;
    QTest::newRow("Topic removed here, changed there") << "Doctors,Name|Pets,Name"
                                                       << "Pets,Name"
                                                       << "Doctors,Name,Notes|Pets,Name"
                                                       << "Pets,Name" << true;
    QTest::newRow("Topic renamed here, changed there") << "Doctors,Name|Pets,Name"
                                                       << "Medics,Name|Pets,Name"
                                                       << "Doctors,Name,Notes|Pets,Name"
                                                       << "Medics,Name|Pets,Name" << true;
    QTest::newRow("Topic changed here, removed there") << "Doctors,Name|Pets,Name"
                                                       << "Doctors,Name,Notes|Pets,Name"
                                                       << "Pets,Name"
                                                       << "Doctors,Name,Notes|Pets,Name" << true;
    QTest::newRow("Topic removed here, unchanged there") << "Doctors,Name|Pets,Name"
                                                         << "Pets,Name"
                                                         << "Doctors,Name|Pets,Name|Cars,Make"
                                                         << "Pets,Name|Cars,Make" << false;
    QTest::newRow("Topic renamed there, one added here") << "Doctors,Name"
                                                         << "Doctors,Name|Pets,Name"
                                                         << "Medics,Name"
                                                         << "Medics,Name|Pets,Name" << false;
}

// Where names are unique, a merge never makes two rows of one name, and a
// row gone from one version while changed in the other is a conflict.
void tst_RowMerge::uniqueNames()
{
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QString, merged);
    QFETCH(bool, conflict);
    // Ours is typed, so these rows also check edited text against loaded text.
    const Merged result = mergeRows(read(base, 5), typed(ours, 5), read(theirs, 5), Names::Unique);
    QCOMPARE(result.rows.toTabText(), tabRows(merged, 5));
    QCOMPARE(result.conflict, conflict);
}

// suspect is what looksEmptiedOrCut() must say. A base of four cut to two is suspect; a base of
// five cut to three and a base of two cut to one are not.
void tst_RowMerge::emptiedOrCut_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("suspect");
    // Theirs lost the only base row; ours' added row does not stop the suspicion.
    QTest::newRow("emptied") << "A,1"
                             << "A,1|N,2"
                             << "" << true;
    QTest::newRow("empty all along") << ""
                                     << "N,2"
                                     << "" << false;
    QTest::newRow("one of two removed") << "A,1|B,2"
                                        << "A,1|B,2"
                                        << "A,1" << false;
    QTest::newRow("two of four removed") << "A,1|B,2|C,3|D,4"
                                         << "A,1|B,2|C,3|D,4"
                                         << "A,1|B,2" << true;
    // Two of five removed stays below what counts as suspect, while two of four above does not.
    QTest::newRow("two of five removed") << "A,1|B,2|C,3|D,4|E,5"
                                         << "A,1|B,2|C,3|D,4|E,5"
                                         << "A,1|B,2|C,3" << false;
    // Rows the user changed stay, and so are no loss.
    QTest::newRow("removed there, changed here") << "A,1|B,2|C,3"
                                                 << "A,1|B,22|C,33"
                                                 << "A,1" << false;
    // Rows removed in both are lost in ours too, so theirs lost nothing to a failed write.
    QTest::newRow("removed in both") << "A,1|B,2|C,3"
                                     << "A,1"
                                     << "A,1" << false;
}

// A version that has lost most rows is taken for what a failed write left,
// however the merge would settle it.
void tst_RowMerge::emptiedOrCut()
{
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(bool, suspect);
    const RowTable b = read(base, 4);
    const RowTable t = read(theirs, 4);
    // The check is given the base, theirs and the merge of all three, since rows the merge keeps
    // from ours are no loss.
    QCOMPARE(looksEmptiedOrCut(b, t, mergeRows(b, read(ours, 4), t)), suspect);
}

// within is true when the file's last line lacks its line end. The UTF-16 rows, behind their
// byte-order marks, must be judged by whole code units rather than by single bytes.
void tst_RowMerge::lastLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("within");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("LF") << QByteArray("A\t1\t\n") << false;
    QTest::newRow("CR LF") << QByteArray("A\t1\t\r\n") << false;
    QTest::newRow("lone CR") << QByteArray("A\t1\t\r") << false;
    QTest::newRow("cut after a TAB") << QByteArray("A\t1\t\nB\t") << true;
    QTest::newRow("cut in a cell") << QByteArray("A\t1\t\nB") << true;
    QTest::newRow("UTF-16LE, LF") << QByteArray("\xFF\xFE"
                                                "A\0\n\0",
                                                6)
                                  << false;
    QTest::newRow("UTF-16LE, cut") << QByteArray("\xFF\xFE"
                                                 "A\0\n\0B\0",
                                                 8)
                                   << true;
    QTest::newRow("UTF-16LE, U+0A0A last") << QByteArray("\xFF\xFE"
                                                         "A\0\n\n",
                                                         6)
                                           << true;
    QTest::newRow("UTF-16BE, LF") << QByteArray("\xFE\xFF\0A\0\n", 6) << false;
    QTest::newRow("UTF-16BE, cut") << QByteArray("\xFE\xFF\0A\0\n\0B", 8) << true;
}

// Writes the bytes to a file in a temporary folder, because endsWithinALine() takes a path.
void tst_RowMerge::lastLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, within);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Doctors.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    // A missing file counts as ending within a line, so a file that cannot be read is treated like
    // a cut one.
    QCOMPARE(endsWithinALine(path), within);
    // What cannot be read is not trusted either.
    QVERIFY(endsWithinALine(dir.filePath(QStringLiteral("missing.txt"))));
}

// Runs the slots without a GUI application; the included .moc holds the meta-object code that
// Q_OBJECT needs for the class defined in this .cpp file.
QTEST_GUILESS_MAIN(tst_RowMerge)
#include "tst_rowmerge.moc"
