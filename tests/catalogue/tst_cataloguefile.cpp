/*
 * Checks how the catalogue moves between a RowTable and the tavixtopics.txt file through
 * saveCatalogue and loadCatalogue. Each test first creates a TestDataFolder, and that folder's
 * read, write and exists calls reach the same file the two functions use. The round-trip test pins
 * down the exact bytes written. The table-driven reading test feeds hand-made files and compares
 * the rows loaded back. The remaining tests cover a missing file, an empty table, a directory in
 * the file's place and a data folder blocked by a file.
 */
#include "catalogue/CatalogueFile.h"

#include "FileChecks.h"
#include "TestDataFolder.h"

#include <QtTest>

using namespace tavix;

class tst_CatalogueFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsOrderAndEmptyNames();
    void reading_data();
    void reading();
    void missingAndEmptyFiles();
    void unreadableCatalogueIsReported();
    void saveIntoBlockedFolderReports();
};

void tst_CatalogueFile::roundTripKeepsOrderAndEmptyNames()
{
    TestDataFolder folder;
    // The table is built on CatalogueColumns, so every row has five cells, the Topic's name first.
    RowTable topics(CatalogueColumns);
    // The empty fifth cell is still written: "Doctors" plus four values gives five fields and the
    // closing tab.
    topics.appendRow(QStringList{"Doctors", "Name", "Phone", "Address", ""});
    topics.appendRow(QStringList{"Medicines", "", "", "", ""});
    topics.appendRow(QStringList{"Contractors", "Trade", "", "Phone", "Zip"});
    VERIFY_DONE(saveCatalogue(topics));

    // Each row is saved as its five cells joined by tabs, then one more tab and a newline. The
    // all-empty "Medicines" row therefore becomes the name followed by five tabs.
    QCOMPARE(folder.read(QStringLiteral("tavixtopics.txt")),
             QByteArray("Doctors\tName\tPhone\tAddress\t\t\n"
                        "Medicines\t\t\t\t\t\n"
                        "Contractors\tTrade\t\tPhone\tZip\t\n"));

    // Only the value is compared here, and empty cells must come back as empty strings, not be
    // dropped.
    const RowTable back = loadCatalogue().value;
    QCOMPARE(back.rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(back.rowTexts(r), topics.rowTexts(r));
}

void tst_CatalogueFile::reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QStringList>>("topics");

    // The final tab is optional: row A has none and row B has one, yet both load as the same five
    // cells.
    QTest::newRow("four tabs read like five")
        << QByteArray("A\t1\t2\t3\t4\nB\t1\t2\t3\t4\t\n")
        << QList<QStringList>{{"A", "1", "2", "3", "4"}, {"B", "1", "2", "3", "4"}};
    // Missing fields are padded with empty strings up to five cells.
    QTest::newRow("name without tab")
        << QByteArray("Solo\n") << QList<QStringList>{{"Solo", "", "", "", ""}};
    // Fields past the fifth are dropped, not joined into the fifth cell.
    QTest::newRow("sixth and later fields ignored")
        << QByteArray("A\t1\t2\t3\t4\tsix\tseven\n")
        << QList<QStringList>{{"A", "1", "2", "3", "4"}};
    // A blank line does not end reading: row B after it is still loaded.
    QTest::newRow("empty line in the middle skipped, later rows kept")
        << QByteArray("A\t\t\t\t\t\n\nB\t\t\t\t\t\n")
        << QList<QStringList>{{"A", "", "", "", ""}, {"B", "", "", "", ""}};
    // All three line ends are accepted, and the last line may lack any line end.
    QTest::newRow("CR LF and CR") << QByteArray("A\tx\r\nB\ty\rC\tz")
                                  << QList<QStringList>{{"A", "x", "", "", ""},
                                                        {"B", "y", "", "", ""},
                                                        {"C", "z", "", "", ""}};
    // The UTF-8 byte-order mark is not kept as part of the first name.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "Doctors\t\n")
                                     << QList<QStringList>{{"Doctors", "", "", "", ""}};
    // A file that is not valid UTF-8 is still read. The expected texts give the characters its
    // single bytes must yield.
    QTest::newRow("not UTF-8") << QByteArray("M\xFCller\t\xE9t\xE9\t\t\t\t\n")
                               << QList<QStringList>{{"Müller", "été", "", "", ""}};
    // Loading does no duplicate check, even ignoring case: both spellings stay as separate rows.
    QTest::newRow("duplicates in any case kept")
        << QByteArray("Doctors\t\ndoctors\t\n")
        << QList<QStringList>{{"Doctors", "", "", "", ""}, {"doctors", "", "", "", ""}};
}

void tst_CatalogueFile::reading()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QStringList>, topics);
    TestDataFolder folder;
    // The raw bytes go to disk before loading, so nothing in the save path shapes them.
    folder.write(QStringLiteral("tavixtopics.txt"), file);
    const Loaded<RowTable> loaded = loadCatalogue();
    // Every case here must load without an error result.
    VERIFY_DONE(loaded.result);
    const RowTable &table = loaded.value;
    QList<QStringList> rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows.append(table.rowTexts(r));
    QCOMPARE(rows, topics);
}

void tst_CatalogueFile::missingAndEmptyFiles()
{
    TestDataFolder folder;
    // A missing catalogue gives an empty table with a successful result, and loading does not
    // create the file.
    const Loaded<RowTable> missing = loadCatalogue();
    QCOMPARE(missing.value.rowCount(), 0);
    VERIFY_DONE(missing.result);
    QVERIFY(!folder.exists(QStringLiteral("tavixtopics.txt")));

    // Saving an empty table still creates the file, holding no bytes, and it loads back as zero
    // rows.
    VERIFY_DONE(saveCatalogue(RowTable(CatalogueColumns)));
    QVERIFY(folder.exists(QStringLiteral("tavixtopics.txt")));
    QCOMPARE(folder.read(QStringLiteral("tavixtopics.txt")), QByteArray());
    QCOMPARE(loadCatalogue().value.rowCount(), 0);
}

void tst_CatalogueFile::unreadableCatalogueIsReported()
{
    TestDataFolder folder;
    // A directory under the catalogue's name makes the path exist while it cannot be read as a
    // file.
    QDir().mkpath(folder.filePath(QStringLiteral("tavixtopics.txt")));
    const Loaded<RowTable> unreadable = loadCatalogue();
    QCOMPARE(unreadable.value.rowCount(), 0);
    // This case must fail with a non-empty error text, while the value is still an empty table.
    QVERIFY2(!unreadable.result.ok() && !unreadable.result.error().isEmpty(),
             "a catalogue that exists but cannot be read must be reported");
}

void tst_CatalogueFile::saveIntoBlockedFolderReports()
{
    TestDataFolder folder;
    // The data folder's place is taken by a file: nothing can be saved.
    QFile blocker(folder.dataPath());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    RowTable topics(CatalogueColumns);
    // A one-cell row is enough, since the save must fail before any row matters.
    topics.appendRow(QStringList{"Doctors"});
    QVERIFY(!saveCatalogue(topics).ok());
    // The failed save must leave the blocking file in place, neither removing nor replacing it.
    QCOMPARE(QFileInfo(folder.dataPath()).isFile(), true);
}

QTEST_GUILESS_MAIN(tst_CatalogueFile)
#include "tst_cataloguefile.moc"
