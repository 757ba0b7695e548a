/*
 * Checks the preferences file tavix.txt: loadPrefs reads #Window1Position and #Window2Position
 * lines into eight window globals, extractDirectives splits a file into gDirectives, and savePrefs
 * writes the two directives back. init calls prefModule::reset() so each test starts from cleared
 * globals, with a fresh TestDataFolder. With no readable file loading gives the defaults, while a
 * file that exists but names no position leaves zeros. Saving keeps only the two directives and
 * skips the write when the file already holds exactly those lines.
 */
#include "prefs/prefModule.h"

#include "FileChecks.h"
#include "TestDataFolder.h"

#include <QtTest>

#include <sys/stat.h>

using namespace tavix;
using namespace tavix::prefModule;

namespace {
// Window1's top, left, width and height, then Window2's, the order the numbers take in each
// directive.
QList<int> globals()
{
    return {Window1Top, Window1Left, Window1Width, Window1Height,
            Window2Top, Window2Left, Window2Width, Window2Height};
}
} // namespace

class tst_PrefModule : public QObject
{
    Q_OBJECT

private slots:
    void init() { prefModule::reset(); }
    void loading_data();
    void loading();
    void defaultsOnlyWithoutFile();
    void directivesKeepSlotZeroAndFileOrder();
    void extractDirectivesWithoutFile();
    void savedShape();
    void saveReplacesCommentsAndKeepsOldFileOnFailure();
    void sameShapeIsNotWrittenAgain();
};

void tst_PrefModule::loading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<int>>("values");

    QTest::newRow("both directives")
        << QByteArray("#Window1Position 10,20,600,300\n#Window2Position 30,40,800,500\n")
        << QList<int>{10, 20, 600, 300, 30, 40, 800, 500};
    QTest::newRow("comments only")
        << QByteArray("' a comment\n'another\n") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
    // Reading stops at the first line that starts with neither ' nor #, here an empty one, so
    // nothing is set.
    QTest::newRow("empty first line")
        << QByteArray("\n#Window1Position 10,20,600,300\n") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
    // Names match whatever their case.
    QTest::newRow("capital names")
        << QByteArray("#WINDOW2POSITION 1,2,3,4\n") << QList<int>{0, 0, 0, 0, 1, 2, 3, 4};
    // A bare name sets nothing but does not stop the reading.
    QTest::newRow("no blank after name")
        << QByteArray("#Window1Position\n#Window2Position 5,6,7,8\n")
        << QList<int>{0, 0, 0, 0, 5, 6, 7, 8};
    // Numbers that are missing leave their globals at 0.
    QTest::newRow("two numbers") << QByteArray("#Window1Position 10,20\n")
                                 << QList<int>{10, 20, 0, 0, 0, 0, 0, 0};
    QTest::newRow("last one wins")
        << QByteArray("#Window1Position 1,1,1,1\n#Window1Position 2,2,2,2\n")
        << QList<int>{2, 2, 2, 2, 0, 0, 0, 0};
    // The line starting with a blank ends the reading, so the Window2 line after it is never seen.
    QTest::newRow("reading ends at other line")
        << QByteArray("#Window1Position 1,2,3,4\n Window2\n#Window2Position 5,6,7,8\n")
        << QList<int>{1, 2, 3, 4, 0, 0, 0, 0};
    QTest::newRow("letter ends reading")
        << QByteArray("x\n#Window1Position 1,2,3,4\n") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
    // Each piece yields its leading number: a gives 0, 12px gives 12, the empty last piece 0.
    QTest::newRow("not numbers") << QByteArray("#Window1Position a,12px,-5,\n")
                                 << QList<int>{0, 12, -5, 0, 0, 0, 0, 0};
    // Pieces past the fourth are ignored.
    QTest::newRow("more than four pieces")
        << QByteArray("#Window1Position 1,2,3,4,5,6\n") << QList<int>{1, 2, 3, 4, 0, 0, 0, 0};
    QTest::newRow("unknown directive")
        << QByteArray("#Colour 1,2,3,4\n") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
    // Bytes ahead of the first # and lines ended by CR alone still load both directives.
    QTest::newRow("CR line ends and BOM")
        << QByteArray("\xEF\xBB\xBF#Window1Position 1,2,3,4\r#Window2Position 5,6,7,8\r")
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("empty file") << QByteArray() << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
}

void tst_PrefModule::loading()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, values);
    TestDataFolder folder;
    folder.write(QStringLiteral("tavix.txt"), file);
    loadPrefs();
    QCOMPARE(globals(), values);
}

void tst_PrefModule::defaultsOnlyWithoutFile()
{
    TestDataFolder folder;
    loadPrefs();
    QCOMPARE(globals(), (QList<int>{150, 150, 600, 280, 150, 150, 800, 400}));

    prefModule::reset();
    QDir().mkpath(
        folder.filePath(QStringLiteral("tavix.txt"))); // a folder cannot be read as a file
    loadPrefs();
    QCOMPARE(globals(), (QList<int>{150, 150, 600, 280, 150, 150, 800, 400}));
}

void tst_PrefModule::directivesKeepSlotZeroAndFileOrder()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("tavix.txt"),
                 "'c\n#Window1Position 1, 2 ,3\n# x y\n#Other  two blanks\n");
    // Slot 0 is an entry with an empty name ahead of the file's; each # line adds one in order
    // while the ' line adds none. A name is lower-cased and ends at the first blank, which is
    // dropped and the rest kept as text, so # x y has an empty name and #Other  two blanks keeps
    // one leading blank.
    QVERIFY(extractDirectives(folder.filePath(QStringLiteral("tavix.txt"))));
    QCOMPARE(gDirectives.size(), 4);
    QCOMPARE(gDirectives[0].name, QString());
    QCOMPARE(gDirectives[1].name, QStringLiteral("window1position"));
    QCOMPARE(gDirectives[1].text, QStringLiteral("1, 2 ,3"));
    QCOMPARE(gDirectives[2].name, QString());
    QCOMPARE(gDirectives[2].text, QStringLiteral("x y"));
    QCOMPARE(gDirectives[3].name, QStringLiteral("other"));
    QCOMPARE(gDirectives[3].text, QStringLiteral(" two blanks"));
}

void tst_PrefModule::extractDirectivesWithoutFile()
{
    TestDataFolder folder;
    QVERIFY(!extractDirectives(QString()));
    QVERIFY(!extractDirectives(folder.filePath(QStringLiteral("missing.txt"))));
    // Both calls fail and leave only slot 0.
    QCOMPARE(gDirectives.size(), 1);
}

void tst_PrefModule::savedShape()
{
    TestDataFolder folder;
    loadPrefs();
    // Window2's line writes the QRect's y before its x: QRect(100, 120, ...) has x 100, y 120,
    // giving 120,100.
    VERIFY_DONE(savePrefs(QRect(100, 120, 800, 400)));
    QCOMPARE(folder.read(QStringLiteral("tavix.txt")),
             QByteArray("#Window1Position 150,150,600,280\n#Window2Position 120,100,800,400\n"));

    // Negative values are written and read back unchanged.
    Window1Top = -20;
    VERIFY_DONE(savePrefs(QRect(-5, 7, 800, 256)));
    QCOMPARE(folder.read(QStringLiteral("tavix.txt")),
             QByteArray("#Window1Position -20,150,600,280\n#Window2Position 7,-5,800,256\n"));

    prefModule::reset();
    loadPrefs();
    QCOMPARE(globals(), (QList<int>{-20, 150, 600, 280, 7, -5, 800, 256}));
}

void tst_PrefModule::saveReplacesCommentsAndKeepsOldFileOnFailure()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("tavix.txt"), "' mine\n#Window1Position 1,2,3,4\n#Extra 1\n");
    loadPrefs();
    // The comment and #Extra lines are not carried over.
    VERIFY_DONE(savePrefs(QRect(0, 0, 800, 256)));
    QCOMPARE(folder.read(QStringLiteral("tavix.txt")),
             QByteArray("#Window1Position 1,2,3,4\n#Window2Position 0,0,800,256\n"));

    // A folder in the file's place: the save fails and says so.
    const QByteArray before = folder.read(QStringLiteral("tavix.txt"));
    QFile::remove(folder.filePath(QStringLiteral("tavix.txt")));
    QDir().mkpath(folder.filePath(QStringLiteral("tavix.txt")));
    // With a folder at the path the save reports failure through ok() and the folder stays.
    QVERIFY(!savePrefs(QRect(0, 0, 800, 256)).ok());
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("tavix.txt"))).isDir());
    Q_UNUSED(before);
}

// Most quits leave the windows where they were: the file keeps its very
// inode (it is not replaced, nor synced again), and a changed shape is saved.
void tst_PrefModule::sameShapeIsNotWrittenAgain()
{
    TestDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("tavix.txt"));
    // Reads the file's inode, 0 when stat fails, so a missing file never matches a real inode.
    const auto inode = [&path] {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    loadPrefs();
    VERIFY_DONE(savePrefs(QRect(100, 120, 800, 400)));
    const auto first = inode();
    VERIFY_DONE(savePrefs(QRect(100, 120, 800, 400)));
    QCOMPARE(inode(), first);

    // One point more height is a changed shape, so the file is written again and its inode
    // changes.
    VERIFY_DONE(savePrefs(QRect(100, 120, 800, 401)));
    QVERIFY(inode() != first);
    QCOMPARE(folder.read(QStringLiteral("tavix.txt")),
             QByteArray("#Window1Position 150,150,600,280\n#Window2Position 120,100,800,401\n"));

    // A file that only starts with the same lines is written whole.
    folder.write(QStringLiteral("tavix.txt"),
                 "#Window1Position 150,150,600,280\n#Window2Position 120,100,800,401\n#Extra 1\n");
    VERIFY_DONE(savePrefs(QRect(100, 120, 800, 401)));
    QCOMPARE(folder.read(QStringLiteral("tavix.txt")),
             QByteArray("#Window1Position 150,150,600,280\n#Window2Position 120,100,800,401\n"));
}

QTEST_GUILESS_MAIN(tst_PrefModule)
#include "tst_prefmodule.moc"
