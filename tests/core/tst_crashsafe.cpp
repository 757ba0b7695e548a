// A program killed in the middle of saving must leave every data file with a
// complete content: the one before that save or the one after, never a cut-off,
// empty or missing file. The next start clears away what the killed saves
// left, and never a file of anyone else's. A save reported done must also
// survive a power cut: the folder is synced after the file is renamed into it.
#include "tst_crashsafe_content.h"

#include "app/ProgramRun.h"
#include "core/TextFile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

using namespace tavix;

namespace {

constexpr int Rounds = 200;
// Each child starts its generations here times its round, so generations only grow.
constexpr qint64 GenerationsPerRound = 100000;

struct SavedFile
{
    QString name;
    QByteArray (*bytesOf)(qint64 generation);
    qint64 generation = 0;
};

// The generation a complete save of this file names; -1 when the bytes are
// no complete save of any generation.
qint64 generationIn(const QByteArray &bytes, QByteArray (*bytesOf)(qint64))
{
    qint64 generation = -1;
    if (bytes.startsWith("#Window1Position ")) {
        const QList<QByteArray> numbers = bytes.sliced(17).split(',');
        if (numbers.size() > 1)
            generation = numbers[0].toLongLong() * 10000 + numbers[1].toLongLong();
    } else {
        const QList<QByteArray> fields = bytes.left(bytes.indexOf('\n')).split('\t');
        if (fields.size() > 1)
            generation = fields[1].toLongLong();
    }
    return generation > 0 && bytesOf(generation) == bytes ? generation : -1;
}

// Files of other programs and of the user beside the data, named like what a
// save leaves: none of them may ever go.
const QStringList LookAlikes{
    QStringLiteral("Doctors.txt.backup"),     QStringLiteral("Doctors.txt.mCBQgZ"),
    QStringLiteral("Doctors.txt~"),           QStringLiteral("tavixtopics.txt.tavix-saving.bak"),
    QStringLiteral("tavix.txt.TAVIX-SAVING"), QStringLiteral("Notes.tavix-saving"),
};

QByteArray lookAlikeBytes(const QString &name)
{
    return "not Tavix's: " + name.toUtf8() + '\n';
}

} // namespace

class tst_CrashSafe : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSavingLeavesCompleteFiles();
    void saveSyncsTheFolderAfterTheRename();
};

void tst_CrashSafe::killedWhileSavingLeavesCompleteFiles()
{
    TestDataFolder folder;
    QVERIFY(QDir().mkpath(folder.dataPath()));
    for (const QString &name : LookAlikes)
        folder.write(name, lookAlikeBytes(name));
    SavedFile files[] = {
        {QStringLiteral("tavixtopics.txt"), &crashsafe::catalogueBytes},
        {QStringLiteral("Doctors.txt"), &crashsafe::recordBytes},
        {QStringLiteral("tavix.txt"), &crashsafe::prefsBytes},
    };
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QString context = QStringLiteral("random seed %1, round %2").arg(seed);

    int roundsThatSaved = 0;
    QElapsedTimer clock;
    clock.start();
    for (int round = 1; round <= Rounds; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(TAVIX_CRASHSAFE_CHILD),
                    {QString::number(round * GenerationsPerRound)});
        QVERIFY2(child.waitForStarted(10000) && child.waitForReadyRead(10000),
                 qPrintable(child.errorString()));
        if (round == 1) {
            // Until the first complete save there is nothing to keep.
            QTRY_VERIFY2_WITH_TIMEOUT(folder.exists(files[2].name), "the child never saved", 10000);
        }
        // A save syncs the file and then the folder, some milliseconds each on
        // a disk: the kills spread over enough of them to land inside saves.
        QThread::usleep(random.bounded(30000u));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("the child ended by itself: ") + context.arg(round)));

        bool saved = false;
        for (SavedFile &file : files) {
            const QByteArray bytes = folder.read(file.name);
            const qint64 generation = generationIn(bytes, file.bytesOf);
            QVERIFY2(generation > 0,
                     qPrintable(file.name + QStringLiteral(" is not a complete save (") +
                                QString::number(bytes.size()) + QStringLiteral(" bytes), ") +
                                context.arg(round)));
            QVERIFY2(generation >= file.generation,
                     qPrintable(file.name + QStringLiteral(" went back to an older save, ") +
                                context.arg(round)));
            saved = saved || generation > file.generation;
            file.generation = generation;
        }
        if (saved)
            ++roundsThatSaved;
    }

    // Besides the files themselves, a kill between the temporary file's
    // linking and its rename leaves that temporary file: "<file>.tavix-saving".
    // It is never read as data; it only must not be the usual outcome of a kill.
    const auto leftoversAndStrangers = [&](int &leftovers) {
        QStringList strangers;
        leftovers = 0;
        for (const QString &entry :
             QDir(folder.dataPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            const bool data =
                std::any_of(std::begin(files), std::end(files),
                            [&](const SavedFile &file) { return entry == file.name; });
            if (isSaveLeftoverName(entry))
                ++leftovers;
            else if (!data && !LookAlikes.contains(entry) && entry != u"tavix.lock")
                strangers.append(entry);
        }
        return strangers;
    };
    int leftovers = 0;
    QStringList strangers = leftoversAndStrangers(leftovers);
    QVERIFY2(strangers.isEmpty(),
             qPrintable(QStringLiteral("unexpected files: ") + strangers.join(u", ")));
    QVERIFY2(leftovers < Rounds / 20, qPrintable(QString::number(leftovers)));
    qInfo("%d rounds, %d of them saved before the kill, %d temporary files left, %lld ms", Rounds,
          roundsThatSaved, leftovers, clock.elapsed());
    QVERIFY2(roundsThatSaved > Rounds / 4, "kills must land while the child is saving");

    // The next start clears away every leftover, including the kinds a kill
    // seldom leaves, and nothing else.
    const QStringList ownLeftovers{QStringLiteral("Doctors.txt.tavix-saving"),
                                   QStringLiteral("tavixtopics.txt.tavix-saving.AbCdEf")};
    for (const QString &name : ownLeftovers)
        folder.write(name, "cut off\t");
    // Leftovers are Tavix's own only beside the files it saves: the
    // catalogue, and the record files of the Topics it names.
    folder.write(QStringLiteral("tavixtopics.txt"), "Doctors\tName\t\t\t\t\n");
    QString output;
    runProgramUntilSigterm(folder, output);
    strangers = leftoversAndStrangers(leftovers);
    QVERIFY2(strangers.isEmpty(),
             qPrintable(QStringLiteral("unexpected files: ") + strangers.join(u", ")));
    QCOMPARE(leftovers, 0);
    for (const QString &name : LookAlikes)
        QCOMPARE(folder.read(name), lookAlikeBytes(name));
}

// Runs one save of every data file under strace, twice (the first save makes
// each file, the second replaces it), and checks that after the file's new
// content is renamed (or linked) into place the data folder itself is synced.
void tst_CrashSafe::saveSyncsTheFolderAfterTheRename()
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("strace is not installed");
    TestDataFolder folder;
    QVERIFY(QDir().mkpath(folder.dataPath()));
    const QString log = folder.configPath() + QStringLiteral("/strace.log");
    static const QRegularExpression call(QStringLiteral("^(\\w+)\\((.*)\\)\\s+=\\s+(-?\\d+)"));
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    for (const char *generation : {"1", "2"}) {
        QProcess tracer;
        tracer.setProcessChannelMode(QProcess::MergedChannels);
        // LeakSanitizer cannot work under a tracer and would end the child;
        // the other tests look for leaks.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizer.isEmpty() ? QStringLiteral("detect_leaks=0")
                                               : sanitizer + QStringLiteral(":detect_leaks=0"));
        tracer.setProcessEnvironment(environment);
        tracer.start(strace, {QStringLiteral("-o"), log, QStringLiteral("-e"),
                              QStringLiteral("trace=openat,close,rename,renameat,renameat2,linkat,"
                                             "fsync,fdatasync"),
                              QStringLiteral(TAVIX_CRASHSAFE_CHILD),
                              QString::fromLatin1(generation), QStringLiteral("once")});
        QVERIFY(tracer.waitForFinished(30000));
        const QString said = QString::fromLocal8Bit(tracer.readAll());
        QFile trace(log);
        if (!trace.open(QIODevice::ReadOnly) || trace.size() == 0)
            QSKIP(qPrintable(QStringLiteral("strace cannot trace here: ") + said));
        QVERIFY2(tracer.exitStatus() == QProcess::NormalExit && tracer.exitCode() == 0,
                 qPrintable(said));

        QSet<int> folderFds;
        int step = 0;
        QHash<QString, int> placedAt;
        QList<int> folderSyncs;
        const QString prefix = folder.dataPath() + u'/';
        for (const QByteArray &line : trace.readAll().split('\n')) {
            const QRegularExpressionMatch m = call.match(QString::fromUtf8(line));
            if (!m.hasMatch() || m.captured(3).toInt() < 0)
                continue;
            ++step;
            const QString name = m.captured(1);
            const QString args = m.captured(2);
            QString lastPath;
            for (auto it = quoted.globalMatch(args); it.hasNext();)
                lastPath = it.next().captured(1);
            if (name == u"openat" && args.contains(u"O_DIRECTORY") && lastPath == folder.dataPath())
                folderFds.insert(m.captured(3).toInt());
            else if (name == u"close")
                folderFds.remove(args.toInt());
            else if (name == u"fsync" && folderFds.contains(args.toInt()))
                folderSyncs.append(step);
            else if ((name.startsWith(u"rename") || name == u"linkat") &&
                     lastPath.startsWith(prefix))
                placedAt[lastPath.sliced(prefix.size())] = step;
        }
        for (const char *file : {"tavixtopics.txt", "Doctors.txt", "tavix.txt"}) {
            const int placed = placedAt.value(QString::fromLatin1(file), -1);
            QVERIFY2(placed > 0, file);
            QVERIFY2(
                std::any_of(folderSyncs.begin(), folderSyncs.end(),
                            [placed](int sync) { return sync > placed; }),
                qPrintable(QStringLiteral("the folder was not synced after %1 was put in place "
                                          "(save %2)")
                               .arg(QString::fromLatin1(file), QString::fromLatin1(generation))));
        }
    }
}

QTEST_GUILESS_MAIN(tst_CrashSafe)
#include "tst_crashsafe.moc"
