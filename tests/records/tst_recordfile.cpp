#include "records/RecordFile.h"

#include "TestDataFolder.h"

#include <QtTest>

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
    void deleteRemovesOnlyThatFile();
};

void tst_RecordFile::roundTripAndShape()
{
    TestDataFolder folder;
    RowTable rows(RecordColumns);
    rows.appendRow(QStringList{"Dr. Who", "555-1234", "Long free text about the doctor", "x"});
    rows.appendRow(QStringList{"", "", "", ""});
    rows.appendRow(QStringList{"Dr. Who", "dup", "", ""});
    QCOMPARE(saveRecords(u"Doctors"_qs, rows), QString());
    QCOMPARE(folder.read(u"Doctors.txt"_qs),
             QByteArray("Dr. Who\t555-1234\tLong free text about the doctor\tx\t\n"
                        "\t\t\t\t\n"
                        "Dr. Who\tdup\t\t\t\n"));
    const RowTable back = loadRecords(u"Doctors"_qs);
    QCOMPARE(back.rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(back.rowTexts(r), rows.rowTexts(r));

    QCOMPARE(saveRecords(u"Doctors"_qs, RowTable(RecordColumns)), QString());
    QCOMPARE(folder.read(u"Doctors.txt"_qs), QByteArray());
    QVERIFY(folder.exists(u"Doctors.txt"_qs));
}

void tst_RecordFile::reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QStringList>>("rows");

    QTest::newRow("no tab") << QByteArray("Name only\n")
                            << QList<QStringList>{{"Name only", "", "", ""}};
    QTest::newRow("extra fields") << QByteArray("a\tb\tc\td\te\t\n")
                                  << QList<QStringList>{{"a", "b", "c", "d"}};
    QTest::newRow("empty third line skipped")
        << QByteArray("a\t\t\t\t\nb\t\t\t\t\n\nc\t\t\t\t\n")
        << QList<QStringList>{{"a", "", "", ""}, {"b", "", "", ""}, {"c", "", "", ""}};
    QTest::newRow("CR only") << QByteArray("a\t1\rb\t2\r")
                             << QList<QStringList>{{"a", "1", "", ""}, {"b", "2", "", ""}};
}

void tst_RecordFile::reading()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QStringList>, rows);
    TestDataFolder folder;
    folder.write(u"Topic.txt"_qs, file);
    const RowTable table = loadRecords(u"Topic"_qs);
    QList<QStringList> seen;
    for (int r = 0; r < table.rowCount(); ++r)
        seen.append(table.rowTexts(r));
    QCOMPARE(seen, rows);
}

void tst_RecordFile::neverSavedTopic()
{
    TestDataFolder folder;
    QString error = u"unset"_qs;
    QCOMPARE(loadRecords(u"New"_qs, &error).rowCount(), 0);
    QVERIFY(error.isEmpty());
    QVERIFY(!folder.exists(u"New.txt"_qs));
}

void tst_RecordFile::unusableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");

    QTest::newRow("plain") << u"Doctors"_qs << true;
    QTest::newRow("blanks") << u"   "_qs << true;
    QTest::newRow("trailing blank") << u"Doctors "_qs << true;
    QTest::newRow("dots inside") << u"a.b"_qs << true;
    QTest::newRow("non-ASCII") << u"Ärzte"_qs << true;
    QTest::newRow("tavix.txt name") << u"tavix.txt"_qs << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("slash") << u"a/b"_qs << false;
    QTest::newRow("parent path") << u"../x"_qs << false;
    QTest::newRow("backslash") << u"a\\b"_qs << false;
    QTest::newRow("dot") << u"."_qs << false;
    QTest::newRow("dot dot") << u".."_qs << false;
    QTest::newRow("catalogue") << u"tavixtopics"_qs << false;
    QTest::newRow("catalogue in capitals") << u"TAVIXTOPICS"_qs << false;
    QTest::newRow("preferences") << u"Tavix"_qs << false;
    QTest::newRow("tab") << u"a\tb"_qs << false;
    QTest::newRow("line feed") << u"a\nb"_qs << false;
    QTest::newRow("nul") << QString(u"a\0b"_qs) << false;
    QTest::newRow("delete char") << u"a\x7f"_qs << false;
}

void tst_RecordFile::unusableNames()
{
    QFETCH(QString, name);
    QFETCH(bool, usable);
    QCOMPARE(isUsableTopicName(name), usable);
    QCOMPARE(recordFilePath(name).isEmpty(), !usable);
}

void tst_RecordFile::unusableNameTouchesNoFile()
{
    TestDataFolder folder;
    folder.write(u"tavixtopics.txt"_qs, "Doctors\t\t\t\t\t\n");
    folder.write(u"tavix.txt"_qs, "#Window1Position 1,2,3,4\n");
    RowTable rows(RecordColumns);
    rows.appendRow(QStringList{"evil"});
    for (const QString &name : {u"tavixtopics"_qs, u"TAVIX"_qs, u"../escape"_qs, QString()}) {
        QCOMPARE(saveRecords(name, rows), QString());
        QCOMPARE(loadRecords(name).rowCount(), 0);
    }
    QCOMPARE(folder.read(u"tavixtopics.txt"_qs), QByteArray("Doctors\t\t\t\t\t\n"));
    QCOMPARE(folder.read(u"tavix.txt"_qs), QByteArray("#Window1Position 1,2,3,4\n"));
    QVERIFY(!QFile::exists(folder.configPath() + QStringLiteral("/escape.txt")));
    QVERIFY(!folder.exists(u".txt"_qs));
}

void tst_RecordFile::caseOnlyRenameStillFindsRows()
{
    TestDataFolder folder;
    folder.write(u"Doctors.txt"_qs, "Dr A\t\t\t\t\n");
    folder.write(u"Doctors2.txt"_qs, "other\t\t\t\t\n");
    const RowTable rows = loadRecords(u"DOCTORS"_qs);
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.cellText(0, 0), u"Dr A"_qs);

    RowTable more = rows;
    more.appendRow(QStringList{"Dr B"});
    QCOMPARE(saveRecords(u"DOCTORS"_qs, more), QString());
    QCOMPARE(folder.read(u"Doctors.txt"_qs), QByteArray("Dr A\t\t\t\t\nDr B\t\t\t\t\n"));
    QVERIFY(!folder.exists(u"DOCTORS.txt"_qs));
    QCOMPARE(folder.read(u"Doctors2.txt"_qs), QByteArray("other\t\t\t\t\n"));
}

void tst_RecordFile::renameMovesContent()
{
    TestDataFolder folder;
    folder.write(u"Doctors.txt"_qs, "Dr A\t1\t2\t3\t\n");
    QCOMPARE(renameRecordFile(u"Doctors"_qs, u"Physicians"_qs), QString());
    QVERIFY(!folder.exists(u"Doctors.txt"_qs));
    QCOMPARE(folder.read(u"Physicians.txt"_qs), QByteArray("Dr A\t1\t2\t3\t\n"));

    // A Topic that was never opened has no file: nothing is created.
    QCOMPARE(renameRecordFile(u"Never"_qs, u"Opened"_qs), QString());
    QVERIFY(!folder.exists(u"Opened.txt"_qs));
}

void tst_RecordFile::renameOverExistingFileKeepsRows()
{
    TestDataFolder folder;
    folder.write(u"Doctors.txt"_qs, "mine\t\t\t\t\n");
    folder.write(u"Physicians.txt"_qs, "stale\t\t\t\t\n");
    QCOMPARE(renameRecordFile(u"Doctors"_qs, u"Physicians"_qs), QString());
    QCOMPARE(folder.read(u"Physicians.txt"_qs), QByteArray("mine\t\t\t\t\n"));
    QVERIFY(!folder.exists(u"Doctors.txt"_qs));
}

void tst_RecordFile::deleteRemovesOnlyThatFile()
{
    TestDataFolder folder;
    folder.write(u"Doctors.txt"_qs, "a\t\t\t\t\n");
    folder.write(u"Medicines.txt"_qs, "b\t\t\t\t\n");
    QCOMPARE(deleteRecordFile(u"doctors"_qs), QString());
    QVERIFY(!folder.exists(u"Doctors.txt"_qs));
    QVERIFY(folder.exists(u"Medicines.txt"_qs));
    QCOMPARE(deleteRecordFile(u"Nothing"_qs), QString());
}

QTEST_GUILESS_MAIN(tst_RecordFile)
#include "tst_recordfile.moc"
