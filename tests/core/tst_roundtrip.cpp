// Whatever a data file holds, what is read from it, saved and read again is
// what was read the first time. The inputs are the fuzzers' seeds and
// findings (fuzz/corpus) and a few cases named after the faults they caught.
#include "catalogue/CatalogueFile.h"
#include "prefs/prefModule.h"
#include "records/RecordFile.h"

#include "FileChecks.h"
#include "TestDataFolder.h"

#include <QDirIterator>
#include <QtTest>

using namespace tavix;

namespace {

// Collects every row's texts, so two tables can be compared cell by cell with QCOMPARE.
QList<QStringList> rowsOf(const RowTable &table)
{
    QList<QStringList> rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows.append(table.rowTexts(r));
    return rows;
}

QList<int> loadedPrefs()
{
    using namespace prefModule;
    // Resetting first means that a value a file leaves unset shows its reset value, not one from
    // an earlier load.
    reset();
    loadPrefs();
    return {Window1Top, Window1Left, Window1Width, Window1Height,
            Window2Top, Window2Left, Window2Width, Window2Height};
}

// Adds one data row per file in the target's corpus folder, named target/file; it fails if no file
// is found.
void addCorpusRows(const QString &target)
{
    QDirIterator it(QStringLiteral(TAVIX_FUZZ_CORPUS "/") + target, QDir::Files);
    int count = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QTest::newRow(qPrintable(target + u'/' + it.fileName())) << file.readAll();
        ++count;
    }
    QVERIFY2(count > 0, qPrintable("no seed files found for " + target));
}

} // namespace

class tst_RoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data();
    void catalogue();
    // Reuses catalogue's rows, so both corpora go through both loaders.
    void records_data() { catalogue_data(); }
    void records();
    void secondByteOrderMarkIsText();
    void prefs_data();
    void prefs();
    void hugeWindowValuesAreHeld();
};

void tst_RoundTrip::catalogue_data()
{
    QTest::addColumn<QByteArray>("file");
    addCorpusRows(QStringLiteral("fuzz_catalogue"));
    addCorpusRows(QStringLiteral("fuzz_records"));
    QTest::newRow("first row begins with U+FEFF after an empty line")
        << QByteArray("\r\xEF\xBB\xBF\t\r\r\0= C", 11);
    QTest::newRow("two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFname\tx\n");
}

// Load, save, load again: the second load must give the same rows, and saving them must give the
// same bytes as the first save.
void tst_RoundTrip::catalogue()
{
    QFETCH(QByteArray, file);
    TestDataFolder folder;
    folder.write(QStringLiteral("tavixtopics.txt"), file);

    const RowTable first = loadCatalogue().value;
    VERIFY_DONE(saveCatalogue(first));
    const QByteArray saved = folder.read(QStringLiteral("tavixtopics.txt"));
    const RowTable again = loadCatalogue().value;
    QCOMPARE(rowsOf(again), rowsOf(first));
    VERIFY_DONE(saveCatalogue(again));
    QCOMPARE(folder.read(QStringLiteral("tavixtopics.txt")), saved);
}

void tst_RoundTrip::records()
{
    QFETCH(QByteArray, file);
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), file);

    const RowTable first = loadRecords(QStringLiteral("Doctors")).value;
    VERIFY_DONE(saveRecords(QStringLiteral("Doctors"), first));
    const QByteArray saved = folder.read(QStringLiteral("Doctors.txt"));
    const RowTable again = loadRecords(QStringLiteral("Doctors")).value;
    QCOMPARE(rowsOf(again), rowsOf(first));
    VERIFY_DONE(saveRecords(QStringLiteral("Doctors"), again));
    QCOMPARE(folder.read(QStringLiteral("Doctors.txt")), saved);
}

// Only the first mark of a file is a byte-order mark; a cell that begins with
// U+FEFF keeps it through a save.
void tst_RoundTrip::secondByteOrderMarkIsText()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), "\xEF\xBB\xBF\xEF\xBB\xBFname\tx\n");
    const RowTable rows = loadRecords(QStringLiteral("Doctors")).value;
    // Only the first mark is dropped; the second stays in the cell, and the row is filled out to
    // four cells.
    QCOMPARE(rowsOf(rows), (QList<QStringList>{{QStringLiteral("\uFEFFname"), "x", "", ""}}));

    RowTable typed(RecordColumns);
    typed.appendRow(QStringList{QStringLiteral("\uFEFFzero width"), "b"});
    // Saving writes a mark before a first cell that begins with U+FEFF, so the next load drops
    // only that mark and keeps the cell's own.
    VERIFY_DONE(saveRecords(QStringLiteral("Doctors"), typed));
    QCOMPARE(folder.read(QStringLiteral("Doctors.txt")),
             QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFzero width\tb\t\t\t\n"));
    QCOMPARE(loadRecords(QStringLiteral("Doctors")).value.cellText(0, 0),
             QStringLiteral("\uFEFFzero width"));
}

void tst_RoundTrip::prefs_data()
{
    QTest::addColumn<QByteArray>("file");
    addCorpusRows(QStringLiteral("fuzz_prefs"));
}

void tst_RoundTrip::prefs()
{
    using namespace prefModule;
    QFETCH(QByteArray, file);
    TestDataFolder folder;
    folder.write(QStringLiteral("tavix.txt"), file);

    const QList<int> first = loadedPrefs();
    // Window 2's values are saved from a QRect built from left, top, width and height; all eight
    // values must read back unchanged.
    VERIFY_DONE(savePrefs(QRect(Window2Left, Window2Top, Window2Width, Window2Height)));
    QCOMPARE(loadedPrefs(), first);
}

// Values a hand-edited file can hold but no screen can: held where a position
// plus a size still fits an int.
void tst_RoundTrip::hugeWindowValuesAreHeld()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("tavix.txt"),
                 "#Window1Position 99999999999,-99999999999,2147483647,-5\n"
                 "#Window2Position 16777216,-16777216,16777215,12\n");
    // For example, 99999999999 is held to 16777215 and -99999999999 to -16777215; a width of
    // 2147483647 becomes 16777215, a height of -5 is kept, and 16777216 becomes 16777215.
    QCOMPARE(loadedPrefs(),
             (QList<int>{16777215, -16777215, 16777215, -5, 16777215, -16777215, 16777215, 12}));
}

QTEST_GUILESS_MAIN(tst_RoundTrip)
#include "tst_roundtrip.moc"
