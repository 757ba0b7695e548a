// Whatever the data folder holds, the program starts on it, shows what it can
// read, tells what it cannot read or save, ends on SIGTERM, and afterwards the
// files hold everything it read while those it could not read are left as
// they were. Each case runs twice: the real program, then the windows in this
// process with scripted message boxes.
#include "ProgramRun.h"
#include "WindowFixture.h"

#include "app/App.h"
#include "catalogue/CatalogueFile.h"
#include "core/TextFile.h"
#include "records/RecordFile.h"
#include "widgets/Quit.h"

#include <QRandomGenerator>
#include <QTimer>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tavix;

namespace {

const QString CatalogueName = QStringLiteral("tavixtopics.txt");
const QString RecordName = QStringLiteral("Doctors.txt");
const QString PrefsName = QStringLiteral("tavix.txt");
const QString FolderCase; // the case is about the data folder itself

const QByteArray GoodCatalogue = "Doctors\tName\tPhone\tNotes\tCity\nMedicines\tDrug\tDose\t\t\n";
const QByteArray GoodRecords = "Dr Smith\t555-0100\tknee\tBoston\nDr Jones\t555-0199\t\tSalem\n";
// Already in the form a save writes, so a save of the values read gives these bytes.
const QByteArray GoodPrefs = "#Window1Position 150,150,600,280\n#Window2Position 150,150,800,400\n";
const QByteArray InsideFolder = "a file inside the folder\n";
const QByteArray FileAsFolder = "not a folder\n";
constexpr qsizetype LongLineBytes = 50 * 1024 * 1024;

enum Kind {
    Garbage,
    NulBytes,
    LongLine,
    InvalidUtf8,
    CrOnly,
    Directory,
    Unreadable,
    Pipe,
    ReadOnlyFolder,
    FolderIsFile,
};

// Kinds where a file exists but cannot be read.
bool cannotBeRead(Kind kind)
{
    return kind == Directory || kind == Unreadable || kind == Pipe;
}

bool needsPermissions(Kind kind)
{
    return kind == Unreadable || kind == ReadOnlyFolder;
}

int columnsOf(const QString &name)
{
    return name == CatalogueName ? CatalogueColumns : RecordColumns;
}

QByteArray goodBytes(const QString &name)
{
    if (name == CatalogueName)
        return GoodCatalogue;
    return name == RecordName ? GoodRecords : GoodPrefs;
}

QByteArray garbage()
{
    QRandomGenerator random(20240917);
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

QByteArray badBytes(const QString &name, Kind kind)
{
    const QByteArray good = goodBytes(name);
    switch (kind) {
    case Garbage:
        return good + garbage();
    case NulBytes:
        return good + QByteArray("Nul\0name\t\0\t\0\0\t\t\n\0\n", 17);
    case LongLine:
        return "Huge " + QByteArray(LongLineBytes, 'x');
    case InvalidUtf8:
        return good + "Caf\xe9\tM\xfcller\t\x80\x9f\t\xc3\x28\t\xf0\x28\x8c\x28\n";
    case CrOnly:
        return QByteArray(good).replace('\n', '\r');
    default:
        return good;
    }
}

using Rows = QList<QStringList>;

Rows rowsOf(const RowTable &table)
{
    Rows rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows.append(table.rowTexts(r));
    return rows;
}

// What loading these bytes gives: the rows a window must show.
Rows rowsIn(const QByteArray &bytes, int columns)
{
    return rowsOf(RowTable::fromTabText(decodeText(bytes), columns));
}

bool isPipe(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Root passes every permission check, so an unreadable file and a read-only
// folder would behave like ordinary ones. Without its capabilities a root
// process is held to the permissions like any user, and so is every program
// it starts.
void dropRootPowers()
{
    if (::geteuid() != 0)
        return;
    for (int capability = 0; capability < 64; ++capability)
        ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    ::syscall(SYS_capset, &header, none);
}

// Whether a file without read permission really cannot be read here.
bool permissionsBite()
{
    TestDataFolder probe;
    probe.write(CatalogueName, "x");
    QFile file(probe.filePath(CatalogueName));
    file.setPermissions({});
    const bool bite = !file.open(QIODevice::ReadOnly);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return bite;
}

// One prepared data folder: the three files in good order except the one the
// case is about.
class PreparedFolder
{
public:
    PreparedFolder(const TestDataFolder &folder, const QString &badFile, Kind kind)
        : m_folder(folder), m_badFile(badFile), m_kind(kind)
    {
        if (kind == FolderIsFile) {
            QFile file(folder.dataPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(FileAsFolder);
            return;
        }
        for (const QString &name : {CatalogueName, RecordName, PrefsName})
            folder.write(name, name == badFile ? badBytes(name, kind) : goodBytes(name));
        const QString path = folder.filePath(badFile);
        if (kind == Directory) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
            QFile inside(path + "/inside.txt");
            QVERIFY(inside.open(QIODevice::WriteOnly));
            inside.write(InsideFolder);
        } else if (kind == Pipe) {
            QVERIFY(QFile::remove(path));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        } else if (kind == Unreadable) {
            QVERIFY(QFile::setPermissions(path, {}));
        } else if (kind == ReadOnlyFolder) {
            QVERIFY(QFile::setPermissions(folder.dataPath(), QFile::ReadOwner | QFile::ExeOwner));
        }
    }

    // The folder can be cleaned up and read again.
    ~PreparedFolder() { restorePermissions(); }

    void restorePermissions() const
    {
        const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        if (QFileInfo(m_folder.dataPath()).isDir())
            QFile::setPermissions(m_folder.dataPath(), all);
        if (m_kind == Unreadable)
            QFile::setPermissions(m_folder.filePath(m_badFile), all);
    }

    bool isKeptAsItWas(const QString &name) const
    {
        return (name == m_badFile && cannotBeRead(m_kind)) || m_kind == ReadOnlyFolder;
    }

    // Every file the program could not read or write is as it was; every
    // other one holds what was read from it.
    void checkFiles(const char *run) const
    {
        restorePermissions();
        if (m_kind == FolderIsFile) {
            QVERIFY2(QFileInfo(m_folder.dataPath()).isFile(), run);
            QFile file(m_folder.dataPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), FileAsFolder);
            return;
        }
        for (const QString &name : {CatalogueName, RecordName, PrefsName}) {
            const QString path = m_folder.filePath(name);
            const QByteArray before = name == m_badFile ? badBytes(name, m_kind) : goodBytes(name);
            const QString context = QStringLiteral("%1 after %2").arg(name, QLatin1String(run));
            if (name == m_badFile && m_kind == Directory) {
                QVERIFY2(QFileInfo(path).isDir(), qPrintable(context));
                QFile inside(path + "/inside.txt");
                QVERIFY2(inside.open(QIODevice::ReadOnly), qPrintable(context));
                QCOMPARE(inside.readAll(), InsideFolder);
            } else if (name == m_badFile && m_kind == Pipe) {
                QVERIFY2(isPipe(path), qPrintable(context + ": the pipe was replaced"));
            } else if (isKeptAsItWas(name)) {
                QVERIFY2(m_folder.read(name) == before, qPrintable(context + ": changed"));
            } else if (name == PrefsName) {
                QVERIFY2(m_folder.read(name) == GoodPrefs, qPrintable(context));
            } else {
                const Rows after = rowsIn(m_folder.read(name), columnsOf(name));
                QVERIFY2(after == rowsIn(before, columnsOf(name)),
                         qPrintable(context + ": rows were lost or changed"));
            }
        }
    }

private:
    const TestDataFolder &m_folder;
    QString m_badFile;
    Kind m_kind;
};

struct Expected
{
    QStringList unreadable; // files reported as not read
    QStringList unsaved;    // files reported as not saved
    QStringList unmade;     // folders reported as not made
};

Expected expectedMessages(const QString &badFile, Kind kind)
{
    // The windows stay where the preferences put them, so the preferences,
    // which would get the same bytes again, are not saved and not missed;
    // nor is the catalogue, which nobody changed.
    if (kind == ReadOnlyFolder)
        return {};
    if (kind == FolderIsFile)
        return {{}, {PrefsName}, {QStringLiteral("Tavix")}};
    if (!cannotBeRead(kind))
        return {};
    // The preferences fall back to the defaults without a word; their save says it.
    if (badFile == PrefsName)
        return {{}, {PrefsName}, {}};
    // A list nobody changed is not saved, so its file is not missed either.
    return {{badFile}, {}, {}};
}

int countMessages(const QStringList &messages, const QString &what, const QString &name)
{
    const QString said = u'/' + name + "\" " + what;
    int count = 0;
    for (const QString &message : messages)
        count += message.contains(said);
    return count;
}

} // namespace

class tst_BadInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsKeepsAndTells_data();
    void startsKeepsAndTells();

private:
    void runProgram(const TestDataFolder &folder, const QStringList &unsaved);
    void runWindows(const QString &badFile, Kind kind);

    bool m_permissionsBite = false;
};

void tst_BadInput::initTestCase()
{
    m_permissionsBite = permissionsBite();
}

void tst_BadInput::startsKeepsAndTells_data()
{
    QTest::addColumn<QString>("badFile");
    QTest::addColumn<int>("kind");

    const std::pair<const char *, Kind> contents[] = {
        {"binary garbage", Garbage},    {"NUL bytes", NulBytes},  {"a 50 MB line", LongLine},
        {"invalid UTF-8", InvalidUtf8}, {"CR line ends", CrOnly},
    };
    const std::pair<const char *, Kind> unreadable[] = {
        {"a folder in its place", Directory},
        {"no read permission", Unreadable},
        {"a named pipe in its place", Pipe},
    };
    for (const QString &file : {CatalogueName, RecordName}) {
        for (const auto &[what, kind] : contents)
            QTest::addRow("%s: %s", qPrintable(file), what) << file << int(kind);
    }
    QTest::addRow("tavix.txt: binary garbage") << PrefsName << int(Garbage);
    for (const QString &file : {CatalogueName, RecordName, PrefsName}) {
        for (const auto &[what, kind] : unreadable)
            QTest::addRow("%s: %s", qPrintable(file), what) << file << int(kind);
    }
    QTest::newRow("read-only data folder") << FolderCase << int(ReadOnlyFolder);
    QTest::newRow("data folder is a file") << FolderCase << int(FolderIsFile);
}

void tst_BadInput::startsKeepsAndTells()
{
    QFETCH(QString, badFile);
    QFETCH(int, kind);
    if (needsPermissions(Kind(kind)) && !m_permissionsBite)
        QSKIP("permissions do not apply to this process");

    // The program opens no Topic by itself, and the folder's message comes
    // in a box before the signal; the saves the signal's quit cannot make are
    // told on the error output.
    QStringList unsaved = expectedMessages(badFile, Kind(kind)).unsaved;
    if (badFile == RecordName)
        unsaved.clear();
    {
        TestDataFolder folder;
        const PreparedFolder prepared(folder, badFile, Kind(kind));
        if (QTest::currentTestFailed())
            return;
        runProgram(folder, unsaved);
        if (QTest::currentTestFailed())
            return;
        prepared.checkFiles("the program ended on SIGTERM");
        if (QTest::currentTestFailed())
            return;
    }
    runWindows(badFile, Kind(kind));
}

// The real program on the folder: still running after a while (possibly in a
// message box), then ended by SIGTERM with the exit code 0, telling which
// files it could not save.
void tst_BadInput::runProgram(const TestDataFolder &folder, const QStringList &unsaved)
{
    QString output;
    runProgramUntilSigterm(folder, output);
    if (QTest::currentTestFailed())
        return;
    for (const QString &name : unsaved) {
        QVERIFY2(countMessages({output}, QStringLiteral("could not be saved"), name) == 1,
                 qPrintable(name + " was not reported as unsaved:\n" + output));
    }
}

// The windows in this process on a folder prepared the same way: they show
// what could be read and tell what could not be read or saved.
void tst_BadInput::runWindows(const QString &badFile, Kind kind)
{
    WindowFixture f;
    const PreparedFolder prepared(f.folder, badFile, kind);
    if (QTest::currentTestFailed())
        return;
    App app;
    app.Event_Open();
    Window1 *w1 = Window1::existing();
    QVERIFY(w1);

    Rows topics;
    if (badFile == CatalogueName && !cannotBeRead(kind))
        topics = rowsIn(badBytes(CatalogueName, kind), CatalogueColumns);
    else if (kind != FolderIsFile && !(badFile == CatalogueName && cannotBeRead(kind)))
        topics = rowsIn(GoodCatalogue, CatalogueColumns);
    QVERIFY2(rowsOf(w1->LB1->rowModel()->rows()) == topics, "the Topics shown are not those read");

    // What the rows are, beside what the loader makes of them.
    const Rows goodTopics = rowsIn(GoodCatalogue, CatalogueColumns);
    if (badFile == CatalogueName && kind == LongLine) {
        QCOMPARE(topics.size(), 1);
        QCOMPARE(topics[0][0].size(), LongLineBytes + 5);
        // Only the start is laid out: the whole would hold the window for minutes.
        const QString shown = w1->LB1->model()->index(0, 0).data().toString();
        QVERIFY2(shown.startsWith(u"Huge xxx") && shown.size() <= 1000, "the list shows it all");
    } else if (badFile == CatalogueName && (kind == Garbage || kind == NulBytes)) {
        QCOMPARE(topics.mid(0, 2), goodTopics);
    } else if (badFile == CatalogueName && kind == CrOnly) {
        QCOMPARE(topics, goodTopics);
    } else if (badFile == CatalogueName && kind == InvalidUtf8) {
        QCOMPARE(topics.last(),
                 (QStringList{QStringLiteral("Caf\u00e9"), QStringLiteral("M\u00fcller"),
                              QStringLiteral("\u20ac\u0178"), QStringLiteral("\u00c3("),
                              QStringLiteral("\u00f0(\u0152(")}));
    }

    if (badFile == RecordName) {
        WindowFixture::select(w1->LB1, 0);
        QTest::mouseClick(w1->UseTopic, Qt::LeftButton);
        Window2 *w2 = Window2::existing();
        QVERIFY(w2);
        const Rows rows =
            cannotBeRead(kind) ? Rows() : rowsIn(badBytes(RecordName, kind), RecordColumns);
        QVERIFY2(rowsOf(w2->rowModel()->rows()) == rows, "the rows shown are not those read");
        if (kind == LongLine)
            QCOMPARE(rows.size(), 1);
        else if (!cannotBeRead(kind))
            QCOMPARE(rows.mid(0, 2), rowsIn(GoodRecords, RecordColumns));
    }

    // Quit as the program does, inside a running event loop that it must end.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, &watchdog, [] { QCoreApplication::exit(99); });
    watchdog.start(60000);
    QTimer::singleShot(0, &app, [] { quitApplication(0); });
    QCOMPARE(QApplication::exec(), 0);
    watchdog.stop();
    QVERIFY(!Window1::existing());
    QVERIFY(!Window2::existing());

    const Expected expected = expectedMessages(badFile, kind);
    // A save that fails on the way out is told as a question whether to try again.
    const QStringList told = f.fakes.messages + f.fakes.choices;
    const QString all = told.join(u"\n");
    QVERIFY2(told.size() ==
                 expected.unreadable.size() + expected.unsaved.size() + expected.unmade.size(),
             qPrintable(QStringLiteral("messages shown:\n") + all));
    for (const QString &name : expected.unreadable) {
        QVERIFY2(countMessages(told, QStringLiteral("could not be read"), name) == 1,
                 qPrintable(name + " was not reported as unread:\n" + all));
    }
    for (const QString &name : expected.unsaved) {
        QVERIFY2(countMessages(told, QStringLiteral("could not be saved"), name) == 1,
                 qPrintable(name + " was not reported as unsaved:\n" + all));
    }
    for (const QString &name : expected.unmade) {
        QVERIFY2(countMessages(told, QStringLiteral("could not be made"), name) == 1,
                 qPrintable(name + " was not reported as not made:\n" + all));
    }
    prepared.checkFiles("Quit");
}

int main(int argc, char *argv[])
{
    // Before any thread exists, so that every thread and child goes without.
    dropRootPowers();
    QApplication app(argc, argv);
    tst_BadInput test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_badinput.moc"
