/*
 * Checks the record-file functions against a temporary data folder. It covers how saveRecords
 * writes rows as tab-ended lines and how loadRecords reads them back, including odd line shapes.
 * It also covers which Topic names are refused outright, and how renameRecordFile and
 * deleteRecordFile treat existing, missing and case-differing files. Each test builds its own
 * TestDataFolder and writes the files it starts from. Failures are forced with real conditions: a
 * file-size resource limit that makes writing fail, and a sparse file one byte over
 * RowTable::MaxFileBytes.
 */
#include "records/RecordFile.h"

#include "FileChecks.h"
#include "TestDataFolder.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace tavix;

class tst_RecordFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTripAndShape();
    void reading_data();
    void reading();
    void neverSavedTopic();
    void unusableNames_data();
    void unusableNames();
    void unusableNameTouchesNoFile();
    void caseOnlyRenameStillFindsRows();
    void renameMovesContent();
    void renameOverExistingFileKeepsRows();
    void renameKeepsTheMode();
    void failedRenamePutsTheOtherFileBack();
    void deleteRemovesOnlyThatFile();
    void fileBeyondFourGigabytesIsRefused();
};

void tst_RecordFile::roundTripAndShape()
{
    TestDataFolder folder;
    // The expected bytes below show four cells per line for a table built with RecordColumns.
    RowTable rows(RecordColumns);
    rows.appendRow(QStringList{"Dr. Who", "555-1234", "Long free text about the doctor", "x"});
    // The all-empty row and the second "Dr. Who" row are both written as they are. Saving at this
    // level neither drops empty rows nor rejects duplicate names.
    rows.appendRow(QStringList{"", "", "", ""});
    rows.appendRow(QStringList{"Dr. Who", "dup", "", ""});
    VERIFY_DONE(saveRecords(QStringLiteral("Doctors"), rows));
    // Every cell, the last one included, is followed by a tab, and each row ends with LF. Four
    // cells therefore give four tabs per line.
    QCOMPARE(folder.read(QStringLiteral("Doctors.txt")),
             QByteArray("Dr. Who\t555-1234\tLong free text about the doctor\tx\t\n"
                        "\t\t\t\t\n"
                        "Dr. Who\tdup\t\t\t\n"));
    const RowTable back = loadRecords(QStringLiteral("Doctors")).value;
    QCOMPARE(back.rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(back.rowTexts(r), rows.rowTexts(r));

    // Saving an empty table leaves an existing file with no bytes instead of deleting it.
    VERIFY_DONE(saveRecords(QStringLiteral("Doctors"), RowTable(RecordColumns)));
    QCOMPARE(folder.read(QStringLiteral("Doctors.txt")), QByteArray());
    QVERIFY(folder.exists(QStringLiteral("Doctors.txt")));
}

void tst_RecordFile::reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QStringList>>("rows");

    // A line holding only a name is padded with empty strings to four cells.
    QTest::newRow("no tab") << QByteArray("Name only\n")
                            << QList<QStringList>{{"Name only", "", "", ""}};
    // Cells past the fourth are dropped.
    QTest::newRow("extra fields") << QByteArray("a\tb\tc\td\te\t\n")
                                  << QList<QStringList>{{"a", "b", "c", "d"}};
    // A blank line between rows yields no row; the rows around it keep their order.
    QTest::newRow("empty third line skipped")
        << QByteArray("a\t\t\t\t\nb\t\t\t\t\n\nc\t\t\t\t\n")
        << QList<QStringList>{{"a", "", "", ""}, {"b", "", "", ""}, {"c", "", "", ""}};
    // A lone CR ends a line just as LF does, and a line without a trailing tab still reads
    // correctly.
    QTest::newRow("CR only") << QByteArray("a\t1\rb\t2\r")
                             << QList<QStringList>{{"a", "1", "", ""}, {"b", "2", "", ""}};
}

void tst_RecordFile::reading()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QStringList>, rows);
    TestDataFolder folder;
    folder.write(QStringLiteral("Topic.txt"), file);
    const RowTable table = loadRecords(QStringLiteral("Topic")).value;
    QList<QStringList> seen;
    // Every row the loader produced is collected, so any skipped line or extra row changes the
    // compared list.
    for (int r = 0; r < table.rowCount(); ++r)
        seen.append(table.rowTexts(r));
    QCOMPARE(seen, rows);
}

void tst_RecordFile::neverSavedTopic()
{
    TestDataFolder folder;
    // A Topic without a file loads as an empty table and reports success, and loading creates no
    // file.
    const Loaded<RowTable> loaded = loadRecords(QStringLiteral("New"));
    QCOMPARE(loaded.value.rowCount(), 0);
    VERIFY_DONE(loaded.result);
    QVERIFY(!folder.exists(QStringLiteral("New.txt")));
}

void tst_RecordFile::unusableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");

    // Accepted names include blanks only, trailing blanks, inner dots, non-ASCII letters, and a
    // name that itself ends in ".txt".
    QTest::newRow("plain") << QStringLiteral("Doctors") << true;
    QTest::newRow("blanks") << QStringLiteral("   ") << true;
    QTest::newRow("trailing blank") << QStringLiteral("Doctors ") << true;
    QTest::newRow("dots inside") << QStringLiteral("a.b") << true;
    QTest::newRow("non-ASCII") << QStringLiteral("Ärzte") << true;
    QTest::newRow("tavix.txt name") << QStringLiteral("tavix.txt") << true;
    // Refused names are the empty one, names with either path separator, "." and "..", the
    // catalogue and preferences names in any case, and names with tab, LF, NUL or DEL.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("slash") << QStringLiteral("a/b") << false;
    QTest::newRow("parent path") << QStringLiteral("../x") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("catalogue") << QStringLiteral("tavixtopics") << false;
    QTest::newRow("catalogue in capitals") << QStringLiteral("TAVIXTOPICS") << false;
    QTest::newRow("preferences") << QStringLiteral("Tavix") << false;
    QTest::newRow("tab") << QStringLiteral("a\tb") << false;
    QTest::newRow("line feed") << QStringLiteral("a\nb") << false;
    QTest::newRow("nul") << QString(QStringLiteral("a\0b")) << false;
    QTest::newRow("delete char") << QStringLiteral("a\x7f") << false;
}

void tst_RecordFile::unusableNames()
{
    QFETCH(QString, name);
    QFETCH(bool, usable);
    // The two functions must agree: a refused name maps to an empty path and an accepted one to a
    // non-empty path.
    QCOMPARE(isUsableTopicName(name), usable);
    QCOMPARE(recordFilePath(name).isEmpty(), !usable);
}

void tst_RecordFile::unusableNameTouchesNoFile()
{
    TestDataFolder folder;
    // The catalogue and preferences files are given content first, so any write to them would show
    // in the comparisons below.
    folder.write(QStringLiteral("tavixtopics.txt"), "Doctors\t\t\t\t\t\n");
    folder.write(QStringLiteral("tavix.txt"), "#Window1Position 1,2,3,4\n");
    RowTable rows(RecordColumns);
    rows.appendRow(QStringList{"evil"});
    // Saving under each refused name must still pass VERIFY_DONE while writing nothing, and
    // loading it must give no rows. "TAVIX" tests the preferences name in capitals, and the empty
    // name would otherwise make ".txt".
    for (const QString &name : {QStringLiteral("tavixtopics"), QStringLiteral("TAVIX"),
                                QStringLiteral("../escape"), QString()}) {
        VERIFY_DONE(saveRecords(name, rows));
        QCOMPARE(loadRecords(name).value.rowCount(), 0);
    }
    QCOMPARE(folder.read(QStringLiteral("tavixtopics.txt")), QByteArray("Doctors\t\t\t\t\t\n"));
    QCOMPARE(folder.read(QStringLiteral("tavix.txt")), QByteArray("#Window1Position 1,2,3,4\n"));
    // "../escape" would leave the data folder, so the folder returned by configPath() is checked
    // as well.
    QVERIFY(!QFile::exists(folder.configPath() + QStringLiteral("/escape.txt")));
    QVERIFY(!folder.exists(QStringLiteral(".txt")));
}

void tst_RecordFile::caseOnlyRenameStillFindsRows()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), "Dr A\t\t\t\t\n");
    folder.write(QStringLiteral("Doctors2.txt"), "other\t\t\t\t\n");
    // The lookup ignores case: "DOCTORS" finds Doctors.txt. It does not take Doctors2.txt, which
    // merely starts the same way.
    const RowTable rows = loadRecords(QStringLiteral("DOCTORS")).value;
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.cellText(0, 0), QStringLiteral("Dr A"));

    RowTable more = rows;
    more.appendRow(QStringList{"Dr B"});
    // Saving under the other spelling writes into the existing Doctors.txt, so the folder never
    // holds two spellings of one Topic.
    VERIFY_DONE(saveRecords(QStringLiteral("DOCTORS"), more));
    QCOMPARE(folder.read(QStringLiteral("Doctors.txt")),
             QByteArray("Dr A\t\t\t\t\nDr B\t\t\t\t\n"));
    QVERIFY(!folder.exists(QStringLiteral("DOCTORS.txt")));
    QCOMPARE(folder.read(QStringLiteral("Doctors2.txt")), QByteArray("other\t\t\t\t\n"));
}

void tst_RecordFile::renameMovesContent()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), "Dr A\t1\t2\t3\t\n");
    VERIFY_DONE(renameRecordFile(QStringLiteral("Doctors"), QStringLiteral("Physicians")));
    QVERIFY(!folder.exists(QStringLiteral("Doctors.txt")));
    QCOMPARE(folder.read(QStringLiteral("Physicians.txt")), QByteArray("Dr A\t1\t2\t3\t\n"));

    // A Topic that was never opened has no file: nothing is created.
    VERIFY_DONE(renameRecordFile(QStringLiteral("Never"), QStringLiteral("Opened")));
    QVERIFY(!folder.exists(QStringLiteral("Opened.txt")));
}

void tst_RecordFile::renameOverExistingFileKeepsRows()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), "mine\t\t\t\t\n");
    folder.write(QStringLiteral("Physicians.txt"), "stale\t\t\t\t\n");
    // A file already under the new name is replaced, and its old rows are lost.
    VERIFY_DONE(renameRecordFile(QStringLiteral("Doctors"), QStringLiteral("Physicians")));
    QCOMPARE(folder.read(QStringLiteral("Physicians.txt")), QByteArray("mine\t\t\t\t\n"));
    QVERIFY(!folder.exists(QStringLiteral("Doctors.txt")));
}

// A private Topic file stays private under its new name.
void tst_RecordFile::renameKeepsTheMode()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), "Dr A\t\t\t\t\n");
    // The file is made readable and writable by its owner alone before the rename.
    QVERIFY(QFile::setPermissions(folder.filePath(QStringLiteral("Doctors.txt")),
                                  QFile::ReadOwner | QFile::WriteOwner));
    VERIFY_DONE(renameRecordFile(QStringLiteral("Doctors"), QStringLiteral("Physicians")));
    const QFileDevice::Permissions mode =
        QFileInfo(folder.filePath(QStringLiteral("Physicians.txt"))).permissions();
    // After the rename the owner keeps read and write access, and no group or other permission has
    // appeared.
    QCOMPARE(mode & (QFile::ReadOwner | QFile::WriteOwner), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(mode & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFileDevice::Permissions());
}

// The rows cannot be written under the new name (the disk is full): the file
// that was there keeps its name and rows.
void tst_RecordFile::failedRenamePutsTheOtherFileBack()
{
    TestDataFolder folder;
    QByteArray many;
    for (int i = 0; i < 2000; ++i)
        many += "Row " + QByteArray::number(i) + "\t\t\t\t\n";
    folder.write(QStringLiteral("Keep.txt"), many);
    folder.write(QStringLiteral("Orphan.txt"), "Orphan\t\t\t\t\n");
    // While SIGXFSZ is ignored, a write past the size limit fails with an error instead of ending
    // the process. The limit and the handler are restored before the outcome is checked.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    // 4096 bytes is well below Keep.txt, whose 2000 rows take 24,890 bytes. Writing those rows
    // under the new name therefore fails.
    tight.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    QString keptAs;
    const FileResult moved =
        renameRecordFile(QStringLiteral("Keep"), QStringLiteral("Orphan"), nullptr, &keptAs);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!moved.ok());
    QCOMPARE(keptAs, QString());
    QCOMPARE(folder.read(QStringLiteral("Orphan.txt")), QByteArray("Orphan\t\t\t\t\n"));
    QCOMPARE(folder.read(QStringLiteral("Keep.txt")), many);
    // The listing shows no temporary or partial file is left behind, only the two originals.
    QCOMPARE(QDir(folder.dataPath()).entryList(QDir::Files, QDir::Name),
             (QStringList{"Keep.txt", "Orphan.txt"}));
}

void tst_RecordFile::deleteRemovesOnlyThatFile()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), "a\t\t\t\t\n");
    folder.write(QStringLiteral("Medicines.txt"), "b\t\t\t\t\n");
    // Deletion matches the name regardless of case. Deleting a Topic that has no file still passes
    // VERIFY_DONE.
    VERIFY_DONE(deleteRecordFile(QStringLiteral("doctors")));
    QVERIFY(!folder.exists(QStringLiteral("Doctors.txt")));
    QVERIFY(folder.exists(QStringLiteral("Medicines.txt")));
    VERIFY_DONE(deleteRecordFile(QStringLiteral("Nothing")));
}

QTEST_GUILESS_MAIN(tst_RecordFile)
#include "tst_recordfile.moc"

// A table holds files of up to 4 GB; a larger one is refused as unreadable
// (so it is never written over), without reading it first.
void tst_RecordFile::fileBeyondFourGigabytesIsRefused()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("Huge.txt"), "Row\t\t\t\t\n");
    QFile file(folder.filePath(QStringLiteral("Huge.txt")));
    // Sparse: no disk space is taken.
    QVERIFY(file.resize(RowTable::MaxFileBytes + 1));
    // The size alone decides: the error names the file as too large, and the table stays empty.
    const Loaded<RowTable> loaded = loadRecords(QStringLiteral("Huge"));
    QVERIFY(!loaded.result.ok());
    QVERIFY2(loaded.result.error().contains(QStringLiteral("too large")),
             qPrintable(loaded.result.error()));
    QCOMPARE(loaded.value.rowCount(), 0);
    // The file keeps its size, so nothing was written over it.
    QCOMPARE(QFileInfo(file).size(), RowTable::MaxFileBytes + 1);
}
