#include "core/ChangedElsewhere.h"
#include "core/FileStamp.h"
#include "core/TextFile.h"

#include "TestDataFolder.h"
#include "WithoutRootPowers.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace tavix;

namespace {

// Returns the permission, setuid, setgid and sticky bits (07777) of the entry itself, or -1 if
// lstat fails; lstat keeps a symbolic link from being followed, so a link to nowhere still yields
// a mode rather than -1.
int modeOf(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives a marker text no test expects, so the comparison fails
    // and shows why.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY and QCOMPARE return only from this helper: the failure is recorded, but the calling
    // test goes on to its next step.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The names in a folder, hidden ones too.
QStringList entries(const QString &folder)
{
    // System brings in pipes and broken links and Hidden brings in dot files, so any leftover
    // entry shows up; sorting by name makes the comparisons order-stable.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Whether this process may write where the mode forbids it, as root may.
bool passesPermissionChecks()
{
    // Takes write permission off a fresh folder and tries to create a file in it; success means
    // permission checks are bypassed. Write is given back afterwards so QTemporaryDir can remove
    // the folder.
    QTemporaryDir probe;
    const QByteArray folder = QFile::encodeName(probe.path());
    ::chmod(folder.constData(), 0500);
    const bool wrote = QFile(probe.filePath(QStringLiteral("x"))).open(QIODevice::WriteOnly);
    ::chmod(folder.constData(), 0700);
    return wrote;
}

} // namespace

class tst_SafeSave : public QObject
{
    Q_OBJECT

private slots:
    void nothingAtTheTemporaryNameIsWrittenThrough_data();
    void nothingAtTheTemporaryNameIsWrittenThrough();
    void otherVersionKeptAsideKeepsTheMode_data();
    void otherVersionKeptAsideKeepsTheMode();
    void newModeAloneIsNoOtherVersion();
    void deletedFileGoesToTrashOrAside_data();
    void deletedFileGoesToTrashOrAside();
    void deletedFileWithoutRootPowers();
    void rescueFileIsPrivate();
    void rescueFileNeedsAPrivatePlace();
};

// Five kinds of entry at the temporary name, each with and without an existing data file: ten
// rows.
void tst_SafeSave::nothingAtTheTemporaryNameIsWrittenThrough_data()
{
    QTest::addColumn<QString>("standing");
    QTest::addColumn<bool>("fileExists");
    for (const char *kind :
         {"link to a file outside", "link to nowhere", "folder", "user's file", "pipe"}) {
        QTest::addRow("%s, file there", kind) << QString::fromLatin1(kind) << true;
        QTest::addRow("%s, new file", kind) << QString::fromLatin1(kind) << false;
    }
}

// Whatever stands at "<file>.tavix-saving" (a link out of the data folder, a
// folder, a file of the user's) is neither written nor moved into the data
// file's place, and the save goes on.
void tst_SafeSave::nothingAtTheTemporaryNameIsWrittenThrough()
{
    QFETCH(QString, standing);
    QFETCH(bool, fileExists);
    TestDataFolder folder;
    QTemporaryDir outside;
    const QString outsideFile = outside.filePath(QStringLiteral("mine.txt"));
    writeFile(outsideFile, "outside\n");
    QVERIFY(QDir().mkpath(folder.dataPath()));
    const QString path = folder.filePath(QStringLiteral("Small.txt"));
    if (fileExists) {
        writeFile(path, "old\t\t\t\t\n");
        // A known mode that is not the usual default, so the check below can show the save kept
        // it.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    }
    const QString saving = path + QStringLiteral(".tavix-saving");
    const QByteArray native = QFile::encodeName(saving);
    // The final branch makes a pipe; a plain open for writing on a pipe with no reader blocks, so
    // writing through it would hang the test.
    if (standing == u"link to a file outside")
        QVERIFY(QFile::link(outsideFile, saving));
    else if (standing == u"link to nowhere")
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("none.txt")), saving));
    else if (standing == u"folder")
        QVERIFY(QDir().mkpath(saving));
    else if (standing == u"user's file")
        writeFile(saving, "the user's\n");
    else
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    // Taken before the save and compared after it: if the entry were replaced, removed or
    // followed, its mode would change or become -1.
    const int standingMode = modeOf(saving);

    const FileResult saved = writeFileAtomically(path, QByteArray("new\t\t\t\t\n"));

    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QVERIFY2(!QFileInfo(path).isSymLink(), "a save made the data file a link");
    QCOMPARE(contentOf(path), QByteArray("new\t\t\t\t\n"));
    // A new file's mode follows the umask, so only an existing file's mode is checked.
    if (fileExists)
        QCOMPARE(modeOf(path), 0600);
    QCOMPARE(contentOf(outsideFile), QByteArray("outside\n"));
    // Only mine.txt: following the link to nowhere would have created none.txt here.
    QCOMPARE(entries(outside.path()), QStringList{"mine.txt"});
    QCOMPARE(modeOf(saving), standingMode);
    if (standing == u"user's file")
        QCOMPARE(contentOf(saving), QByteArray("the user's\n"));
    // Nothing else is left: no temporary file of the save's own.
    QCOMPARE(entries(folder.dataPath()), (QStringList{"Small.txt", "Small.txt.tavix-saving"}));
}

void tst_SafeSave::otherVersionKeptAsideKeepsTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0600") << 0600;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0644") << 0644;
}

// Another program wrote the file while Tavix held changes of its own: its
// version goes aside, and Tavix's takes the file's mode, not the umask's.
void tst_SafeSave::otherVersionKeptAsideKeepsTheMode()
{
    QFETCH(int, mode);
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), "Anna\t\t\t\t\n");
    const QString path = folder.filePath(QStringLiteral("Doctors.txt"));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    // The stamp is taken as a load would take it, before the other program's rewrite.
    FileStamp known = FileStamp::of(path);
    // The other program rewrites the file in place, a moment later.
    QTest::qWait(20);
    writeFile(path, "Anna\t\t\t\t\nBen\t\t\t\t\n");

    // The writer receives the stamp found on disk and writes the 10 bytes of "Anna\t1\t\t\t\n"; it
    // reports success only if all 10 were written.
    const MindfulSave saved = saveMindingOthers(
        path, known, true, [] { return QStringList{"Doctors"}; },
        [&](const FileStamp &onDisk) {
            return writeFileAtomically(
                path, onDisk, [](QIODevice &file) { return file.write("Anna\t1\t\t\t\n") == 10; });
        });

    QVERIFY2(saved.result.ok(), qPrintable(saved.result.error()));
    // keptAs names the copy holding the other program's version; it must exist, hold those rows,
    // and carry the original mode like the new file.
    QVERIFY(!saved.keptAs.isEmpty());
    QCOMPARE(contentOf(saved.keptAs), QByteArray("Anna\t\t\t\t\nBen\t\t\t\t\n"));
    QCOMPARE(contentOf(path), QByteArray("Anna\t1\t\t\t\n"));
    // Compared as octal text, so a failure reads "640" rather than the decimal 416.
    QCOMPARE(QString::number(modeOf(path), 8), QString::number(mode, 8));
    QCOMPARE(QString::number(modeOf(saved.keptAs), 8), QString::number(mode, 8));
}

// A chmod (the user making the file private) changes no byte: Tavix saves
// over it as over its own, with no copy kept, and the new mode stays.
void tst_SafeSave::newModeAloneIsNoOtherVersion()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), "Anna\t\t\t\t\n");
    const QString path = folder.filePath(QStringLiteral("Doctors.txt"));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // Taken and remembered as a load takes them.
    FileStamp known = FileStamp::of(path);
    // The 9 remembered bytes equal the file's content exactly, so after the chmod below only the
    // mode differs from what was loaded.
    known.rememberContent("Anna\t\t\t\t\n", 9);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);

    const MindfulSave saved = saveMindingOthers(
        path, known, true, [] { return QStringList{"Doctors"}; },
        [&](const FileStamp &onDisk) {
            return writeFileAtomically(
                path, onDisk, [](QIODevice &file) { return file.write("Anna\t1\t\t\t\n") == 10; });
        });

    QVERIFY2(saved.result.ok(), qPrintable(saved.result.error()));
    QVERIFY2(saved.keptAs.isEmpty(), qPrintable(saved.keptAs));
    QCOMPARE(contentOf(path), QByteArray("Anna\t1\t\t\t\n"));
    QCOMPARE(modeOf(path), 0600);
    // Only the data file: no copy kept aside and no temporary file left.
    QCOMPARE(entries(folder.dataPath()), QStringList{"Doctors.txt"});
}

void tst_SafeSave::deletedFileGoesToTrashOrAside_data()
{
    QTest::addColumn<QString>("trashState");
    QTest::addColumn<bool>("trashed");
    // The first four rows expect the file in the trash; the two where a file blocks the way expect
    // it kept aside.
    QTest::newRow("trash takes it") << "usable" << true;
    QTest::newRow("trash made on the way") << "missing" << true;
    QTest::newRow("taken name in the trash") << "taken" << true;
    QTest::newRow("relative XDG_DATA_HOME is ignored") << "relative" << true;
    QTest::newRow("a file in the trash's place") << "trash is a file" << false;
    QTest::newRow("XDG_DATA_HOME names a file") << "data home is a file" << false;
    // Root may write any folder: these two run without its powers, below.
    if (!passesPermissionChecks()) {
        QTest::newRow("info folder cannot be written") << "info read-only" << false;
        QTest::newRow("files folder cannot be written") << "files read-only" << false;
    }
}

// A deleted Topic's file goes to the trash with what a file manager needs to
// put it back; where the trash cannot take it, it is kept aside in the data
// folder at once: never deleted for good, and never a wait on the trash.
void tst_SafeSave::deletedFileGoesToTrashOrAside()
{
    QFETCH(QString, trashState);
    QFETCH(bool, trashed);
    TestDataFolder folder;
    folder.write(QStringLiteral("Doctors.txt"), "Anna\t\t\t\t\n");
    const QString path = folder.filePath(QStringLiteral("Doctors.txt"));
    // The trash is expected under the test folder's share path; the "relative" row points it under
    // the fake home instead.
    QString trash = folder.sharePath() + QStringLiteral("/Trash");
    const QString home = folder.configPath() + QStringLiteral("/home");
    const QByteArray oldHome = qgetenv("HOME");
    // The scope guard puts HOME back even when a check returns early from the test.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    // The trash's files and info folders are made in advance only for the usable, taken and
    // read-only rows.
    if (trashState != u"missing" && trashState != u"relative" && trashState != u"trash is a file" &&
        trashState != u"data home is a file") {
        QVERIFY(QDir().mkpath(trash + QStringLiteral("/files")));
        QVERIFY(QDir().mkpath(trash + QStringLiteral("/info")));
    }
    if (trashState == u"taken") {
        writeFile(trash + QStringLiteral("/files/Doctors.txt"), "earlier\n");
        // Both names are taken, so the trashed file is expected as Doctors.2.txt.
        writeFile(trash + QStringLiteral("/info/Doctors.txt.trashinfo"), "[Trash Info]\n");
    } else if (trashState == u"relative") {
        qputenv("XDG_DATA_HOME", "share");
        // A relative XDG_DATA_HOME is ignored, so the trash is expected at the default place under
        // HOME.
        trash = home + QStringLiteral("/.local/share/Trash");
    } else if (trashState == u"trash is a file") {
        QVERIFY(QDir().mkpath(folder.sharePath()));
        writeFile(trash, "");
    } else if (trashState == u"data home is a file") {
        writeFile(folder.sharePath(), "");
    } else if (trashState == u"info read-only") {
        QCOMPARE(::chmod(QFile::encodeName(trash + QStringLiteral("/info")).constData(), 0500), 0);
    } else if (trashState == u"files read-only") {
        QCOMPARE(::chmod(QFile::encodeName(trash + QStringLiteral("/files")).constData(), 0500), 0);
    }
    // Gives write back to both subfolders so the test folder can be removed; for rows where they
    // do not exist the chmod simply fails.
    const auto writable = qScopeGuard([&] {
        for (const char *sub : {"/files", "/info"})
            ::chmod(QFile::encodeName(trash + QLatin1String(sub)).constData(), 0700);
    });

    // Timing the call bounds it at 5 seconds: whether the file is trashed or kept aside, the call
    // must not wait on the trash.
    QElapsedTimer clock;
    clock.start();
    QString keptAs;
    const FileResult removed = moveToTrashOrKeepAside(path, {QStringLiteral("Nurses")}, &keptAs);
    QVERIFY2(clock.elapsed() < 5000, "the trash held the program up");

    QVERIFY2(removed.ok(), qPrintable(removed.error()));
    QVERIFY(!QFileInfo::exists(path));
    if (trashed) {
        QVERIFY2(keptAs.isEmpty(), qPrintable(keptAs));
        const QString name = trashState == u"taken" ? QStringLiteral("Doctors.2.txt")
                                                    : QStringLiteral("Doctors.txt");
        QCOMPARE(contentOf(trash + QStringLiteral("/files/") + name), QByteArray("Anna\t\t\t\t\n"));
        const QByteArray info =
            contentOf(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        // The info file must begin with the header, then Path= with the absolute path
        // percent-encoded except for '/', then a DeletionDate line; the date itself is not
        // checked.
        QVERIFY2(info.startsWith("[Trash Info]\nPath=" +
                                 QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") +
                                 "\nDeletionDate="),
                 info.constData());
        QCOMPARE(entries(folder.dataPath()), QStringList());
    } else {
        QVERIFY(!keptAs.isEmpty());
        // Kept aside beside where the file was, under a name starting "Doctors (deleted ", with
        // the content unchanged.
        QCOMPARE(QFileInfo(keptAs).absolutePath(), folder.dataPath());
        QVERIFY2(QFileInfo(keptAs).fileName().startsWith(QStringLiteral("Doctors (deleted ")),
                 qPrintable(keptAs));
        QCOMPARE(contentOf(keptAs), QByteArray("Anna\t\t\t\t\n"));
    }
}

void tst_SafeSave::deletedFileWithoutRootPowers()
{
    // Runs the named test again in a process without root powers, so the read-only trash rows are
    // covered even when the suite runs as root.
    rerunWithoutRootPowers(QStringLiteral("deletedFileGoesToTrashOrAside"));
}

// Rows nobody could be asked about go to a file that only the user may
// read, in the user's own data folder.
void tst_SafeSave::rescueFileIsPrivate()
{
    TestDataFolder folder;
    // The writer writes the 9 bytes of "Anna\t\t\t\t\n" and reports whether all 9 were written.
    const QString rescue = writeRescueFile(QStringLiteral("Doctors"), [](QIODevice &file) {
        return file.write("Anna\t\t\t\t\n") == 9;
    });
    QVERIFY(!rescue.isEmpty());
    QCOMPARE(QFileInfo(rescue).absolutePath(), folder.sharePath() + QStringLiteral("/Tavix"));
    QCOMPARE(contentOf(rescue), QByteArray("Anna\t\t\t\t\n"));
    // Owner read and write only: 600 in octal.
    QCOMPARE(QString::number(modeOf(rescue), 8), QStringLiteral("600"));
}

// With no private place, nothing is written: not to the shared temporary folder.
void tst_SafeSave::rescueFileNeedsAPrivatePlace()
{
    TestDataFolder folder;
    // A plain file at the share path means no folder can be made under it, and XDG_RUNTIME_DIR is
    // unset, so no private place is left.
    writeFile(folder.sharePath(), "");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        // Restored only if it was set before; if it was unset, the test leaves it unset.
        if (!runtime.isEmpty())
            qputenv("XDG_RUNTIME_DIR", runtime);
    });
    // The process id in the name keeps the search below from matching another run's files.
    const QString baseName = QStringLiteral("Rescue %1").arg(QCoreApplication::applicationPid());
    const QString rescue = writeRescueFile(
        baseName, [](QIODevice &file) { return file.write("Anna\t\t\t\t\n") == 9; });
    QCOMPARE(rescue, QString());
    // Any file in the shared temporary folder whose name starts with baseName counts as a rescue
    // file written there.
    QDirIterator temporary(QDir::tempPath(), {baseName + u'*'}, QDir::Files);
    QVERIFY2(!temporary.hasNext(), "a rescue file went to the shared temporary folder");
}

QTEST_GUILESS_MAIN(tst_SafeSave)
#include "tst_safesave.moc"
