/*
 * Tests SyncCopies::find, which picks out, among the files in a folder, those named like conflict
 * copies of one data file, and rowsMissingFrom, which lists the rows of a copy that a Topic's
 * table lacks. find is given the data file's name, the folder and every Topic's name. It returns
 * accepted paths and refused entries, each with a path and a reason. names checks which names
 * count as copies, refused checks which entries are turned down, and two more tests check ordering
 * and Topics whose names overlap. missingRows builds tables from tab-separated text made by
 * tabRows and compares the result as text.
 */
#include "core/SyncCopies.h"

#include "TabRows.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace tavix;

namespace {

// Returns success instead of checking inside, so each caller wraps it in QVERIFY and a failed
// write stops that test.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_SyncCopies : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void refused_data();
    void refused();
    void catalogueCopies();
    void copiesOfALongerTopicsFile();
    void missingRows_data();
    void missingRows();
};

void tst_SyncCopies::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("copy");

    // The file name doubles as the row's tag, so a failure names the file being tested.
    const auto row = [](const char *name, bool copy) {
        QTest::newRow(name) << QString::fromUtf8(name) << copy;
    };
    // As each client names them, and as Tavix keeps other versions aside.
    row("Doctors.sync-conflict-20261213-101010-ABCDEFG.txt", true);
    row("Doctors.sync-conflict-20261213-101010-a1b2c3d.txt", true);
    row("Doctors (conflicted copy 2026-12-14 090807).txt", true);
    row("Doctors (Laptop's conflicted copy 2026-12-13).txt", true);
    // Both the straight and the curly apostrophe are accepted before "s conflicted copy".
    row("Doctors (Laptop’s conflicted copy 2026-12-13).txt", true);
    // A device name may hold brackets of its own, and a trailing number in brackets may follow the
    // date.
    row("Doctors (Anna's Laptop (2)'s conflicted copy 2026-12-13 (3)).txt", true);
    row("Doctors (changed elsewhere 2026-12-13 10.10).txt", true);
    row("Doctors (changed elsewhere 2026-12-13 10.10, 2).txt", true);
    // Look-alikes.
    row("Doctors.txt", false);
    // The second Topic in names() has this name in capitals, so this file is that Topic's own
    // file, not a copy; Topic names match ignoring letter case.
    row("Doctors (conflicted copy 2026-12-13 101010).txt", false); // a Topic's own file
    // The part before the copy marker must be the data file's base name exactly, letter case
    // included.
    row("doctors.sync-conflict-20261213-101010-ABCDEFG.txt", false);
    row("Doctor.sync-conflict-20261213-101010-ABCDEFG.txt", false);
    row("Dentists.sync-conflict-20261213-101010-ABCDEFG.txt", false);
    row("Doctors2 (conflicted copy 2026-12-14 090807).txt", false);
    row("Doctors.sync-conflict-2026121-101010-ABCDEFG.txt", false);
    row("Doctors.sync-conflict-20261213-1010100-ABCDEFG.txt", false);
    row("Doctors.sync-conflict-20261213-101010-ABCDEF.txt", false);
    row("Doctors.sync-conflict-20261213-101010-ABCDEFGH.txt", false);
    row("Doctors.sync-conflict-20261213-101010-ABC-EFG.txt", false);
    // Digits outside ASCII do not count as date digits.
    row("Doctors.sync-conflict-٢٠٢٦١٢١٣-101010-ABCDEFG.txt", false);
    // A save's temporary file is not a copy even though its name contains one.
    row("Doctors.sync-conflict-20261213-101010-ABCDEFG.txt.tavix-saving", false);
    row("Doctors.sync-conflict-20261213-101010-ABCDEFG.TXT", false);
    row("Doctors (conflicted copy 2026-12-14 0908).txt", false);
    row("Doctors (conflicted copy 2026-12-14).txt", false);
    row("Doctors (Conflicted Copy 2026-12-14 090807).txt", false);
    row("Doctors (conflicted copy 2026-12-14 090807)", false);
    row("Doctors (Laptop's conflicted copy 2026-12-13 (x)).txt", false);
    row("Doctors ('s conflicted copy 2026-12-13).txt", false);
    row("Doctors (Laptop conflicted copy 2026-12-13).txt", false);
    row("Doctors (changed elsewhere 2026-12-13 10:10).txt", false);
    row("Doctors (changed elsewhere 2026-12-13 10.10, x).txt", false);
    // Tavix's own "deleted" files are not copies, with or without a number.
    row("Doctors (deleted 2026-12-13 10.10).txt", false);
    row("Doctors (deleted 2026-12-13 10.10, 2).txt", false);
    row("x Doctors (changed elsewhere 2026-12-13 10.10).txt", false);
}

// Each name alone in a data folder beside Doctors.txt, as a file.
void tst_SyncCopies::names()
{
    QFETCH(QString, name);
    QFETCH(bool, copy);
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath(QStringLiteral("Doctors.txt")), "Anna\t1\t\t\t\n"));
    if (name != QStringLiteral("Doctors.txt"))
        QVERIFY(writeFile(folder.filePath(name), "Anna\t2\t\t\t\n"));
    // The second name, in capitals, claims the look-alike on row 385 for a Topic.
    const QStringList topics{QStringLiteral("Doctors"),
                             QStringLiteral("DOCTORS (CONFLICTED COPY 2026-12-13 101010)")};

    const SyncCopies found = SyncCopies::find(QStringLiteral("Doctors.txt"), folder.path(), topics);
    // At most the one file is found, and look-alikes are ignored rather than refused.
    QCOMPARE(found.paths, copy ? QStringList{folder.filePath(name)} : QStringList());
    QVERIFY(found.refused.isEmpty());
}

void tst_SyncCopies::refused_data()
{
    QTest::addColumn<QString>("kind");
    // Otherwise the refusal's value as an int, compared with the reason find reports.
    QTest::addColumn<int>("refusal"); // -1: taken as a copy

    QTest::newRow("folder") << "folder" << int(SyncCopies::Refusal::Folder);
    QTest::newRow("pipe") << "pipe" << int(SyncCopies::Refusal::NotAFile);
    QTest::newRow("link to nothing") << "broken link" << int(SyncCopies::Refusal::NotAFile);
    QTest::newRow("link out of the folder")
        << "link outside" << int(SyncCopies::Refusal::LinkOutside);
    // A link is judged by its target: to a folder inside it is refused as a folder, to a file
    // inside it is taken as a copy.
    QTest::newRow("link to a folder in it") << "link to folder" << int(SyncCopies::Refusal::Folder);
    QTest::newRow("link to a file in it") << "link inside" << -1;
    QTest::newRow("unreadable") << "unreadable" << int(SyncCopies::Refusal::Unreadable);
    // The size limit comes from largestCopy of the data file's 100 bytes: a copy of exactly that
    // size is accepted, one byte more is refused.
    QTest::newRow("far larger") << "huge" << int(SyncCopies::Refusal::TooLarge);
    QTest::newRow("as large as allowed") << "largest" << -1;
}

void tst_SyncCopies::refused()
{
    QFETCH(QString, kind);
    QFETCH(int, refusal);
    // Removing read permission keeps nothing from root, so that row cannot be tested as root.
    if (kind == QStringLiteral("unreadable") && ::geteuid() == 0)
        QSKIP("root reads any file");
    QTemporaryDir outside;
    QTemporaryDir folder;
    const QByteArray own(100, 'x');
    QVERIFY(writeFile(folder.filePath(QStringLiteral("Doctors.txt")), own));
    const QString path =
        folder.filePath(QStringLiteral("Doctors (conflicted copy 2026-12-14 090807).txt"));
    const QString inFolder = folder.filePath(QStringLiteral("elsewhere"));
    QVERIFY(writeFile(outside.filePath(QStringLiteral("rows.txt")), "Anna\t2\t\t\t\n"));
    QVERIFY(writeFile(inFolder, "Anna\t2\t\t\t\n"));
    // The folder that the "link to folder" row points at.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));

    if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QStringLiteral("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QStringLiteral("broken link")) {
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("gone.txt")), path));
    } else if (kind == QStringLiteral("link outside")) {
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("rows.txt")), path));
    } else if (kind == QStringLiteral("link to folder")) {
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("sub")), path));
    } else if (kind == QStringLiteral("link inside")) {
        QVERIFY(QFile::link(inFolder, path));
    } else if (kind == QStringLiteral("unreadable")) {
        QVERIFY(writeFile(path, "Anna\t2\t\t\t\n"));
        // Leaves only owner write, so the file cannot be read.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (kind == QStringLiteral("huge")) {
        QVERIFY(writeFile(path, QByteArray(SyncCopies::largestCopy(own.size()) + 1, 'y')));
    } else if (kind == QStringLiteral("largest")) {
        QVERIFY(writeFile(path, QByteArray(SyncCopies::largestCopy(own.size()), 'y')));
    }

    const SyncCopies found =
        SyncCopies::find(QStringLiteral("Doctors.txt"), folder.path(), {QStringLiteral("Doctors")});
    if (refusal < 0) {
        QCOMPARE(found.paths, QStringList{path});
        QVERIFY(found.refused.isEmpty());
        return;
    }
    QVERIFY(found.paths.isEmpty());
    QCOMPARE(found.refused.size(), 1);
    QCOMPARE(found.refused.first().path, path);
    QCOMPARE(int(found.refused.first().why), refusal);
    // Each refusal must also have a reason text to show.
    QVERIFY(!SyncCopies::reason(found.refused.first().why).isEmpty());
}

// The catalogue's copies, among a Topic's, in the order of their names; a
// Topic named like a copy of the catalogue keeps its file.
void tst_SyncCopies::catalogueCopies()
{
    QTemporaryDir folder;
    // names[0] is the catalogue itself, names[3] is claimed by a Topic, names[5] belongs to
    // Doctors, and names[6] differs in letter case: only names[1], [2] and [4] are copies.
    const QStringList names{
        QStringLiteral("tavixtopics.txt"),
        QStringLiteral("tavixtopics.sync-conflict-20261213-101010-ABCDEFG.txt"),
        QStringLiteral("tavixtopics (changed elsewhere 2026-12-13 10.10).txt"),
        QStringLiteral("tavixtopics (Desk's conflicted copy 2026-12-13).txt"),
        QStringLiteral("tavixtopics (conflicted copy 2026-12-13 101010).txt"),
        QStringLiteral("Doctors.sync-conflict-20261213-101010-ABCDEFG.txt"),
        QStringLiteral("Tavixtopics.sync-conflict-20261213-101010-ABCDEFG.txt"),
    };
    for (const QString &name : names)
        QVERIFY(writeFile(folder.filePath(name), "Doctors\tName\t\t\t\t\n"));
    const QStringList topics{QStringLiteral("Doctors"),
                             QStringLiteral("tavixtopics (Desk's conflicted copy 2026-12-13)")};

    const SyncCopies found =
        SyncCopies::find(QStringLiteral("tavixtopics.txt"), folder.path(), topics);
    // Name order puts the space before "." and "(changed" before "(conflicted", hence names 2, 4,
    // 1.
    QCOMPARE(found.paths, (QStringList{folder.filePath(names[2]), folder.filePath(names[4]),
                                       folder.filePath(names[1])}));
    QVERIFY(found.refused.isEmpty());
}

// A Topic whose name starts with another's: each Topic's copies are its own,
// however a device name in brackets makes one look like the other's.
void tst_SyncCopies::copiesOfALongerTopicsFile()
{
    QTemporaryDir folder;
    const QStringList names{
        QStringLiteral("Doctors (old) (Laptop's conflicted copy 2026-12-13).txt"),
        QStringLiteral("Doctors (old) (conflicted copy 2026-12-13 101010).txt"),
        QStringLiteral("Doctors (old).sync-conflict-20261213-101010-ABCDEFG.txt"),
        QStringLiteral("Doctors (my (Laptop's conflicted copy 2026-12-13).txt"),
    };
    for (const QString &name : names)
        QVERIFY(writeFile(folder.filePath(name), "Anna\t2\t\t\t\n"));
    // "doctors (OLD)" matches the "Doctors (old)" files ignoring case, so they are a Topic's
    // copies, not copies of Doctors with an odd device name.
    const QStringList topics{QStringLiteral("Doctors"), QStringLiteral("doctors (OLD)")};

    // For Doctors only names[3] remains: its device name "my (Laptop" makes no Topic's name.
    QCOMPARE(SyncCopies::find(QStringLiteral("Doctors.txt"), folder.path(), topics).paths,
             QStringList{folder.filePath(names[3])});
    // The data file's base name is matched by exact case, so files named "Doctors (old)" are not
    // its copies.
    QCOMPARE(SyncCopies::find(QStringLiteral("doctors (OLD).txt"), folder.path(), topics).paths,
             QStringList());
    QCOMPARE(SyncCopies::find(QStringLiteral("Doctors (old).txt"), folder.path(), topics).paths,
             (QStringList{folder.filePath(names[0]), folder.filePath(names[1]),
                          folder.filePath(names[2])}));
}

void tst_SyncCopies::missingRows_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<bool>("topicTyped");

    // Rows are written in a short form that tabRows turns into tab-separated file text with the
    // given column count.
    const auto rows = [](const char *text) { return tabRows(QString::fromUtf8(text), 4); };
    for (const bool typed : {false, true}) {
        const QByteArray how = typed ? " (typed)" : "";
        // Each case runs twice: with the Topic's table read from file bytes, and with it built row
        // by row.
        QTest::newRow("none missing" + how) << 4 << "A,1|B,2|C,3" << rows("C,3|A,1") << "" << typed;
        QTest::newRow("missing, in the copy's order" + how)
            << 4 << "A,1|B,2" << rows("Z,9|A,1|M,5|B,2|C,3") << "Z,9|M,5|C,3" << typed;
        QTest::newRow("one cell differs" + how)
            << 4 << "A,1,x,y" << rows("A,1,x,z|A,1,x,y") << "A,1,x,z" << typed;
        QTest::newRow("letter case of a name differs" + how)
            << 4 << "Anna,1" << rows("anna,1") << "anna,1" << typed;
        // A trailing blank makes a cell differ; cells are not trimmed.
        QTest::newRow("blank at the end" + how)
            << 4 << "Anna,1" << rows("Anna ,1") << "Anna ,1" << typed;
        // A row missing several times in the copy is reported once; a row held twice by the Topic
        // is simply present.
        QTest::newRow("twice in the copy, once missing" + how)
            << 4 << "A,1" << rows("B,2|A,1|B,2|B,2") << "B,2" << typed;
        QTest::newRow("held twice by the topic" + how)
            << 4 << "A,1|A,1" << rows("A,1") << "" << typed;
        QTest::newRow("beyond ASCII" + how)
            << 4 << "Émile,été" << rows("Émile,été|Émile,ete") << "Émile,ete" << typed;
        // The copy's line in Windows-1252 reads as the same text.
        QTest::newRow("an older encoding, same text" + how)
            << 4 << "Émile,1|B,2" << QByteArray("\xC9mile\t1\t\t\t\nB\t3\t\t\t\n") << "B,3"
            << typed;
        QTest::newRow("catalogue" + how)
            << 5 << "Doctors,Name,Phone|Pets,Name" << tabRows(u"Pets,Name|Pets,Name,Age"_qs, 5)
            << "Pets,Name,Age" << typed;
        // An empty copy misses nothing; against an empty Topic every row of the copy is missing.
        QTest::newRow("empty copy" + how) << 4 << "A,1" << QByteArray() << "" << typed;
        QTest::newRow("empty topic" + how) << 4 << "" << rows("A,1|B,2") << "A,1|B,2" << typed;
    }
}

void tst_SyncCopies::missingRows()
{
    QFETCH(int, columns);
    QFETCH(QString, topic);
    QFETCH(QByteArray, copy);
    QFETCH(QString, missing);
    QFETCH(bool, topicTyped);

    const RowTable read = RowTable::fromFileBytes(tabRows(topic, columns), columns);
    RowTable typed(columns);
    // Fills a second table through appendRow with the same texts, so both ways of filling a table
    // are compared alike.
    for (int r = 0; r < read.rowCount(); ++r)
        typed.appendRow(read.rowTexts(r));
    const RowTable copyRows = RowTable::fromFileBytes(copy, columns);

    const RowTable found = rowsMissingFrom(topicTyped ? typed : read, copyRows);
    // The result keeps the column count and is compared as tab text, so cell padding counts too.
    QCOMPARE(found.columnCount(), columns);
    QCOMPARE(found.toTabText(), tabRows(missing, columns));
}

QTEST_GUILESS_MAIN(tst_SyncCopies)
#include "tst_synccopies.moc"
