#include "core/FileResult.h"
#include "core/FileStamp.h"
#include "core/TextFile.h"
#include "core/Utf8.h"

#include "FileChecks.h"
#include "TestDataFolder.h"
#include "WithoutRootPowers.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tavix;

class tst_TextFile : public QObject
{
    Q_OBJECT

private slots:
    void decoding_data();
    void decoding();
    void wellFormedUtf8_data();
    void wellFormedUtf8();
    void lines_data();
    void lines();
    void readOutcomes();
    void failedWriteKeepsOldFile();
    void replacedBigFileIsClosedAfterTheSave();
    void pipeInPlaceOfABigFileDoesNotHoldUpTheSave();
    void writeMakesAMissingFolderAndRefusesAFolder();
    void unwritableFolderKeepsOldFile();
    void pipeIsNeitherReadNorReplaced();
    void saveKeepsPermissionsAndLinks();
    void saveGivesThePermissionsQtCopies_data();
    void saveGivesThePermissionsQtCopies();
    void permissionsHoldWithoutRootPowers();
    void immutableFileIsRefusedAsNotWritable();
    void stampTellsWhatThePathIs();
    void trashThatCannotBeMadeKeepsTheFileAside();
    void onlySaveLeftoversAreRemoved_data();
    void onlySaveLeftoversAreRemoved();
    void saveFollowsTheRead_data();
    void saveFollowsTheRead();
};

void tst_TextFile::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << QByteArray("abc") << QStringLiteral("abc");
    QTest::newRow("utf-8") << QByteArray("Gr\xC3\xBC\xC3\x9F") << QStringLiteral("Grüß");
    QTest::newRow("bom skipped") << QByteArray("\xEF\xBB\xBFname") << QStringLiteral("name");
    QTest::newRow("latin-1 bytes") << QByteArray("Gr\xFC\xDF") << QStringLiteral("Grüß");
    QTest::newRow("windows-1252 quotes")
        << QByteArray("\x93hi\x94 \x80") << QStringLiteral("\u201Chi\u201D \u20AC");
    QTest::newRow("undefined 1252 byte kept") << QByteArray("a\x81z") << QStringLiteral("a\u0081z");
    QTest::newRow("only the line that is not utf-8 falls back")
        << QByteArray("M\xC3\xBCller\nG\xE4rtner\r\nStra\xC3\x9F"
                      "e\rG\xC3\xA4rtner\xFC")
        << QStringLiteral("Müller\nGärtner\r\nStraße\rG\u00C3\u00A4rtnerü");
    QTest::newRow("bom skipped before a windows-1252 line")
        << QByteArray("\xEF\xBB\xBF\xC4rzte\n\xC3\x84rzte\n") << QStringLiteral("Ärzte\nÄrzte\n");
    QTest::newRow("nul kept") << QByteArray("a\0b", 3) << QString(QStringLiteral("a\0b"));
}

void tst_TextFile::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeText(bytes), text);
}

void tst_TextFile::wellFormedUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray run(40, 'a');
    const QList<QPair<const char *, QByteArray>> sequences{
        {"two bytes", "\xC3\xBC"},          {"three bytes", "\xE2\x82\xAC"},
        {"four bytes", "\xF0\x9F\x98\x80"}, {"highest code point", "\xF4\x8F\xBF\xBF"},
        {"noncharacter", "\xEF\xBF\xBE"},   {"stray continuation", "\x80"},
        {"overlong two", "\xC0\xAF"},       {"overlong C1", "\xC1\xBF"},
        {"overlong three", "\xE0\x9F\xBF"}, {"overlong four", "\xF0\x8F\xBF\xBF"},
        {"surrogate", "\xED\xA0\x80"},      {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"F5 lead", "\xF5\x80\x80\x80"},    {"missing continuation", "\xE2\x82z"},
        {"cut short", "\xE2\x82"},
    };
    // Each sequence alone, and at every place around the sixteen-byte steps.
    for (const auto &[name, sequence] : sequences) {
        QTest::addRow("%s", name) << sequence;
        for (const int at : {0, 14, 15, 16, 17, 31, 32, 38})
            QTest::addRow("%s at %d", name, at) << run.left(at) + sequence + run.mid(at);
        QTest::addRow("%s at the end", name) << run + sequence;
    }
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ascii") << run;
}

// Well-formed UTF-8 is exactly what Qt's decoder reads without an error.
void tst_TextFile::wellFormedUtf8()
{
    QFETCH(QByteArray, bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    QCOMPARE(isWellFormedUtf8(bytes), !decoder.hasError());
}

void tst_TextFile::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("LF") << QStringLiteral("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("CR") << QStringLiteral("a\rb") << QStringList{"a", "b"};
    QTest::newRow("empty line kept") << QStringLiteral("a\n\nb") << QStringList{"a", "", "b"};
    QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("nothing") << QString() << QStringList{};
}

void tst_TextFile::lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QStringList seen;
    forEachLine(QStringView(text), [&](QStringView line) {
        seen.append(line.toString());
        return true;
    });
    QCOMPARE(seen, lines);
}

void tst_TextFile::readOutcomes()
{
    TestDataFolder folder;
    const FileRead none = readWholeFile(folder.filePath(QStringLiteral("none.txt")));
    VERIFY_DONE(none.result);
    QVERIFY2(!none.value, "a missing file has no bytes");

    folder.write(QStringLiteral("some.txt"), "content");
    const FileRead read = readWholeFile(folder.filePath(QStringLiteral("some.txt")));
    VERIFY_DONE(read.result);
    QVERIFY(read.value);
    QCOMPARE(*read.value, QByteArray("content"));

    QDir().mkpath(folder.filePath(QStringLiteral("folder.txt")));
    const FileRead dir = readWholeFile(folder.filePath(QStringLiteral("folder.txt")));
    QVERIFY(!dir.result.ok());
    QVERIFY(!dir.result.error().isEmpty());
    QVERIFY(!dir.value);
}

// The big file a save replaces is held open past the rename and closed on
// the side: the save has its new bytes, and no descriptor is left behind.
void tst_TextFile::replacedBigFileIsClosedAfterTheSave()
{
    TestDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("Big.txt"));
    const auto openFiles = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
    };
    QThreadPool::globalInstance()->waitForDone();
    const qsizetype before = openFiles();
    for (int round = 0; round < 3; ++round) {
        const QByteArray bytes(6'000'000 + round, char('a' + round));
        if (round == 0)
            folder.write(QStringLiteral("Big.txt"), bytes);
        else
            VERIFY_DONE(writeFileAtomically(path, bytes));
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(openFiles(), before);
        QCOMPARE(*readWholeFile(path).value, bytes);
    }
}

// Another program puts a named pipe where a big file was while the save
// writes: the old file is held open past the rename without waiting for a
// writer to the pipe, and the save goes through as it would for a file.
void tst_TextFile::pipeInPlaceOfABigFileDoesNotHoldUpTheSave()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("Big.txt"), QByteArray(5'000'000, 'a'));
    const QString path = folder.filePath(QStringLiteral("Big.txt"));
    const QByteArray nativePath = QFile::encodeName(path);
    const FileStamp onDisk = FileStamp::of(path);
    // Should the save wait for a writer, one comes after a while, so that
    // the test ends all the same.
    std::atomic<bool> saved = false;
    std::thread writer([&] {
        QElapsedTimer waited;
        waited.start();
        while (!saved && waited.elapsed() < 3000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (const int fd = ::open(nativePath.constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close(fd);
    });
    QElapsedTimer timer;
    timer.start();
    const FileResult result = writeFileAtomically(path, onDisk, [&](QIODevice &file) {
        ::unlink(nativePath.constData());
        return ::mkfifo(nativePath.constData(), 0644) == 0 && file.write("new\t\n") == 5;
    });
    const qint64 elapsed = timer.elapsed();
    saved = true;
    writer.join();
    QThreadPool::globalInstance()->waitForDone();
    VERIFY_DONE(result);
    QVERIFY2(elapsed < 2000, QByteArray::number(elapsed).constData());
    QCOMPARE(folder.read(QStringLiteral("Big.txt")), QByteArray("new\t\n"));
}

// A full disk, simulated with a file size limit that holds for root as well.
void tst_TextFile::failedWriteKeepsOldFile()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("keep.txt"), "old content\n");

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    const FileResult written =
        writeFileAtomically(folder.filePath(QStringLiteral("keep.txt")), QByteArray(4096, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY2(!written.ok() && !written.error().isEmpty(),
             "a write that could not finish must report an error");
    QCOMPARE(folder.read(QStringLiteral("keep.txt")), QByteArray("old content\n"));
    QCOMPARE(QDir(folder.dataPath()).entryList(QDir::Files), QStringList{"keep.txt"});
}

void tst_TextFile::writeMakesAMissingFolderAndRefusesAFolder()
{
    TestDataFolder folder;
    const QString deep = folder.dataPath() + QStringLiteral("/new/deeper/file.txt");
    VERIFY_DONE(writeFileAtomically(deep, QByteArray("content\n")));
    QFile written(deep);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("content\n"));

    const QString aFolder = folder.filePath(QStringLiteral("folder.txt"));
    QVERIFY(QDir().mkpath(aFolder + QStringLiteral("/inside")));
    const FileResult refused = writeFileAtomically(aFolder, QByteArray("x"));
    QVERIFY2(!refused.ok() && refused.error().contains(QStringLiteral("is a folder")),
             qPrintable(refused.error()));
    QVERIFY(QFileInfo(aFolder + QStringLiteral("/inside")).isDir());
}

void tst_TextFile::unwritableFolderKeepsOldFile()
{
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");
    TestDataFolder folder;
    folder.write(QStringLiteral("keep.txt"), "old\n");
    QFile::setPermissions(folder.dataPath(), QFile::ReadOwner | QFile::ExeOwner);
    const FileResult written =
        writeFileAtomically(folder.filePath(QStringLiteral("keep.txt")), "new\n");
    QFile::setPermissions(folder.dataPath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written.ok());
    QCOMPARE(folder.read(QStringLiteral("keep.txt")), QByteArray("old\n"));
}

// Opening a named pipe for reading waits until something writes to it: the
// reading must refuse it at once, and a save must not put a file in its place.
void tst_TextFile::pipeIsNeitherReadNorReplaced()
{
    TestDataFolder folder;
    QVERIFY(QDir().mkpath(folder.dataPath()));
    const QString path = folder.filePath(QStringLiteral("pipe.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);

    const FileRead read = readWholeFile(path);
    QVERIFY(!read.result.ok());
    QVERIFY(!read.result.error().isEmpty());

    QVERIFY2(!writeFileAtomically(path, "rows\n").ok(), "replacing the pipe must fail");
    struct stat info = {};
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
    QVERIFY2(S_ISFIFO(info.st_mode), "the pipe was replaced");
}

// The file a save writes first replaces nothing, so the data file's
// permissions must be carried over by hand; a link stays a link and its
// target gets the new content.
void tst_TextFile::saveKeepsPermissionsAndLinks()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("private.txt"), "old\n");
    const QString privatePath = folder.filePath(QStringLiteral("private.txt"));
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QVERIFY(QFile::setPermissions(privatePath, ownerOnly));
    VERIFY_DONE(writeFileAtomically(privatePath, QByteArray("new\n")));
    QCOMPARE(folder.read(QStringLiteral("private.txt")), QByteArray("new\n"));
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(privatePath).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0600));

    const QString elsewhere = folder.configPath() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    QFile target(elsewhere + QStringLiteral("/target.txt"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.close();
    const QString link = folder.filePath(QStringLiteral("linked.txt"));
    QVERIFY(QFile::link(target.fileName(), link));
    VERIFY_DONE(writeFileAtomically(link, QByteArray("through the link\n")));
    QVERIFY2(QFileInfo(link).isSymLink(), "the link was replaced by a file");
    QCOMPARE(folder.read(QStringLiteral("linked.txt")), QByteArray("through the link\n"));

    QCOMPARE(
        QDir(folder.dataPath()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
        (QStringList{"linked.txt", "private.txt"}));
    QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList{"target.txt"});
}

// The new file takes the old one's mode as QFile::setPermissions() of
// QFileInfo::permissions() makes it, where what the user may do with the
// file also counts as the owner's: that copy is the measure for each mode.
void tst_TextFile::saveGivesThePermissionsQtCopies_data()
{
    QTest::addColumn<int>("mode");

    for (const int mode :
         {0600, 0644, 0640, 0664, 0666, 0700, 0755, 0654, 0645, 0744, 0444, 0400, 0000, 0204})
        QTest::newRow(qPrintable(QString::number(mode, 8).rightJustified(4, u'0'))) << mode;
}

void tst_TextFile::saveGivesThePermissionsQtCopies()
{
    QFETCH(int, mode);
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), "old\n");
    folder.write(QStringLiteral("copy.txt"), "");
    const QString path = folder.filePath(QStringLiteral("Doctors.txt"));
    const QString copy = folder.filePath(QStringLiteral("copy.txt"));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    QVERIFY(QFile::setPermissions(copy, QFileInfo(path).permissions()));
    const auto modeOf = [](const QString &file) {
        struct stat info = {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                       : -1;
    };
    const bool writable = QFileInfo(path).isWritable();

    const FileResult saved = writeFileAtomically(path, QByteArray("new\n"));

    if (writable) {
        VERIFY_DONE(saved);
        QCOMPARE(QString::number(modeOf(path), 8), QString::number(modeOf(copy), 8));
        // Read back as the owner may, whatever the mode left to the owner.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(folder.read(QStringLiteral("Doctors.txt")), QByteArray("new\n"));
    } else {
        QVERIFY2(!saved.ok() && saved.error().contains(QStringLiteral("is not writable")),
                 qPrintable(saved.error()));
        QCOMPARE(modeOf(path), mode);
    }
    QCOMPARE(
        QDir(folder.dataPath()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
        (QStringList{"Doctors.txt", "copy.txt"}));
}

// Root passes every permission check, so the modes a user may not write are
// saved as well; held to the permissions, root meets the refusals too. The
// same cases again in a process without root's powers.
void tst_TextFile::permissionsHoldWithoutRootPowers()
{
    rerunWithoutRootPowers(QStringLiteral("saveGivesThePermissionsQtCopies"));
}

// A file that even its owner may not replace, where the mode says nothing of
// it: refused as a file that may not be written, whole and alone.
void tst_TextFile::immutableFileIsRefusedAsNotWritable()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), "old\n");
    const QString path = folder.filePath(QStringLiteral("Doctors.txt"));
    const QString chattr = QStandardPaths::findExecutable(QStringLiteral("chattr"));
    if (chattr.isEmpty() || QProcess::execute(chattr, {QStringLiteral("+i"), path}) != 0)
        QSKIP("no file can be made immutable here");
    const FileResult saved = writeFileAtomically(path, QByteArray("new\n"));
    QCOMPARE(QProcess::execute(chattr, {QStringLiteral("-i"), path}), 0);

    QVERIFY2(!saved.ok() && saved.error().contains(QStringLiteral("is not writable")),
             qPrintable(saved.error()));
    QCOMPARE(folder.read(QStringLiteral("Doctors.txt")), QByteArray("old\n"));
    QCOMPARE(QDir(folder.dataPath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"Doctors.txt"});
}

// One look at a path tells a save all it must know of what is there.
void tst_TextFile::stampTellsWhatThePathIs()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("file.txt"), "rows\n");
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("folder"))));
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe"))).constData(), 0644),
             0);
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("file.txt")),
                        folder.filePath(QStringLiteral("to file"))));
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("folder")),
                        folder.filePath(QStringLiteral("to folder"))));
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("gone")),
                        folder.filePath(QStringLiteral("to nothing"))));
    QCOMPARE(
        ::chmod(QFile::encodeName(folder.filePath(QStringLiteral("file.txt"))).constData(), 0640),
        0);

    struct Expected
    {
        const char *name;
        bool exists, regular, directory, link;
    };
    for (const Expected &e :
         {Expected{"missing", false, false, false, false},
          Expected{"file.txt", true, true, false, false},
          Expected{"folder", true, false, true, false}, Expected{"pipe", true, false, false, false},
          Expected{"to file", true, true, false, true},
          Expected{"to folder", true, false, true, true},
          Expected{"to nothing", false, false, false, true}}) {
        const FileStamp stamp = FileStamp::of(folder.filePath(QString::fromLatin1(e.name)));
        QVERIFY2(stamp.exists() == e.exists, e.name);
        QVERIFY2(stamp.isRegularFile() == e.regular, e.name);
        QVERIFY2(stamp.isDirectory() == e.directory, e.name);
        QVERIFY2(stamp.isSymLink() == e.link, e.name);
    }
    // A link tells of what it leads to, as the file itself does, apart from being a link.
    const FileStamp file = FileStamp::of(folder.filePath(QStringLiteral("file.txt")));
    const FileStamp link = FileStamp::of(folder.filePath(QStringLiteral("to file")));
    QCOMPARE(file.permissionBits(), 0640u);
    QCOMPARE(link.permissionBits(), 0640u);
    QCOMPARE(link.owner(), file.owner());
    QCOMPARE(link.modifiedSeconds(), file.modifiedSeconds());
}

// Where the desktop's trash cannot be made (here a file holds its name), the
// Topic's file is deleted as where there is no trash, and nothing lands in a
// folder of the current folder that nobody would look in.
void tst_TextFile::trashThatCannotBeMadeKeepsTheFileAside()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), "Dr A\n");
    QVERIFY(QDir().mkpath(folder.sharePath()));
    QFile blocker(folder.sharePath() + QStringLiteral("/Trash"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    QString keptAs;
    const FileResult trashed =
        moveToTrashOrKeepAside(folder.filePath(QStringLiteral("Doctors.txt")), {}, &keptAs);
    QDir::setCurrent(previous);
    QVERIFY(trashed.ok());
    QVERIFY(!folder.exists(QStringLiteral("Doctors.txt")));
    QCOMPARE(QFile(keptAs).exists(), true);
    QVERIFY2(!QFileInfo::exists(elsewhere.path() + QStringLiteral("/files/Doctors.txt")),
             "moved into the current folder");
}

// Every name a killed save can leave, and files of other makers that look
// like them: only the first are removed at start-up.
void tst_TextFile::onlySaveLeftoversAreRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");

    QTest::newRow("record file's") << "Doctors.txt.tavix-saving" << true;
    QTest::newRow("catalogue's") << "tavixtopics.txt.tavix-saving" << true;
    QTest::newRow("preferences'") << "tavix.txt.tavix-saving" << true;
    QTest::newRow("hidden Topic's") << ".hidden.txt.tavix-saving" << true;
    QTest::newRow("QSaveFile's name for it") << "Doctors.txt.tavix-saving.mCBQgZ" << true;
    QTest::newRow("letters put in for a name's XXXXXX") << "AbcDefG.txt.tavix-saving" << true;
    QTest::newRow("a user's file with no Topic behind it") << "Orphan.txt.tavix-saving" << false;

    QTest::newRow("a data file") << "Doctors.txt" << false;
    QTest::newRow("QSaveFile's usual name") << "Doctors.txt.mCBQgZ" << false;
    QTest::newRow("six-letter backup") << "Doctors.txt.backup" << false;
    QTest::newRow("editor's backup") << "Doctors.txt~" << false;
    QTest::newRow("not made from a .txt") << "Doctors.tavix-saving" << false;
    QTest::newRow("other letter case") << "Doctors.txt.TAVIX-SAVING" << false;
    QTest::newRow("suffix not at the end") << "Doctors.txt.tavix-saving.bak" << false;
    QTest::newRow("five letters after it") << "Doctors.txt.tavix-saving.mCBQg" << false;
    QTest::newRow("a digit after it") << "Doctors.txt.tavix-saving.mCBQg1" << false;
    QTest::newRow("seven letters after it") << "Doctors.txt.tavix-saving.mCBQgZa" << false;
    QTest::newRow("the suffix alone") << ".txt.tavix-saving" << false;
}

void tst_TextFile::onlySaveLeftoversAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    TestDataFolder folder;
    folder.write(name, "content\n");
    // Kinds of file a save never makes, under the same name in a folder of
    // their own: a folder, a link to a file, a pipe.
    const QString other = folder.dataPath() + QStringLiteral("/other");
    QVERIFY(QDir().mkpath(other + u'/' + name));
    const QString linkFolder = folder.dataPath() + QStringLiteral("/links");
    QVERIFY(QDir().mkpath(linkFolder));
    QVERIFY(QFile::link(folder.filePath(name), linkFolder + u'/' + name));
    const QString pipeFolder = folder.dataPath() + QStringLiteral("/pipes");
    QVERIFY(QDir().mkpath(pipeFolder));
    QCOMPARE(::mkfifo(QFile::encodeName(pipeFolder + u'/' + name).constData(), 0644), 0);

    // Named as a save names its file; only one of a data file's is removed.
    QCOMPARE(isSaveLeftoverName(name), removed || name == u"Orphan.txt.tavix-saving");
    // The files Tavix saves there: not "Orphan.txt".
    const auto saved = [] {
        return QStringList{"Doctors.txt", "tavixtopics.txt", "tavix.txt", ".hidden.txt",
                           "AbcDefG.txt"};
    };
    for (const QString &in : {folder.dataPath(), other, linkFolder, pipeFolder})
        removeSaveLeftovers(in, saved);
    QCOMPARE(folder.exists(name), !removed);
    QVERIFY2(QFileInfo(other + u'/' + name).isDir(), "a folder was removed");
    QVERIFY2(QFileInfo(linkFolder + u'/' + name).isSymLink(), "a link was removed");
    QVERIFY2(QFileInfo::exists(pipeFolder + u'/' + name), "a pipe was removed");
}

// A window keeps how reading its file went and saves through it: a file that
// exists but could not be read is never written over.
void tst_TextFile::saveFollowsTheRead_data()
{
    QTest::addColumn<bool>("readWell");
    QTest::addColumn<bool>("saveWorks");
    QTest::addColumn<bool>("saveRuns");
    QTest::addColumn<QString>("error");

    const QString refusal = QStringLiteral("It could not be read, so it was left as it is.");
    QTest::newRow("read, saved") << true << true << true << QString();
    QTest::newRow("read, save failed") << true << false << true << QStringLiteral("Disk full");
    QTest::newRow("unreadable: not written") << false << true << false << refusal;
    QTest::newRow("unreadable, a save would fail too: not tried")
        << false << false << false << refusal;
}

void tst_TextFile::saveFollowsTheRead()
{
    QFETCH(bool, readWell);
    QFETCH(bool, saveWorks);
    QFETCH(bool, saveRuns);
    QFETCH(QString, error);

    const FileResult read =
        readWell ? FileResult() : FileResult::failure(QStringLiteral("Permission denied"));
    bool ran = false;
    const FileResult saved = read.thenSave(
        [&] {
            ran = true;
            return saveWorks ? FileResult() : FileResult::failure(QStringLiteral("Disk full"));
        },
        QStringLiteral("It could not be read, so it was left as it is."));

    QCOMPARE(ran, saveRuns);
    QCOMPARE(saved.ok(), error.isEmpty());
    QCOMPARE(saved.error(), error);
}

QTEST_GUILESS_MAIN(tst_TextFile)
#include "tst_textfile.moc"
