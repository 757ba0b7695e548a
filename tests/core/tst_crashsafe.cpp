// A program killed in the middle of saving must leave every data file with a
// complete content: the one before that save or the one after, never a cut-off,
// empty or missing file.
#include "tst_crashsafe_content.h"

#include "TestDataFolder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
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

} // namespace

class tst_CrashSafe : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSavingLeavesCompleteFiles();
};

void tst_CrashSafe::killedWhileSavingLeavesCompleteFiles()
{
    TestDataFolder folder;
    QVERIFY(QDir().mkpath(folder.dataPath()));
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
        QThread::usleep(random.bounded(10000u));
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
    // naming and its rename leaves that temporary file: "<file>.XXXXXX". It is
    // never read as data; it only must not be the usual outcome of a kill.
    const QStringList entries =
        QDir(folder.dataPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    int dataFiles = 0;
    int leftovers = 0;
    for (const QString &entry : entries) {
        for (const SavedFile &file : files) {
            if (entry == file.name)
                ++dataFiles;
            else if (entry.startsWith(file.name + u'.') && entry.size() == file.name.size() + 7)
                ++leftovers;
        }
    }
    QVERIFY2(dataFiles == 3 && dataFiles + leftovers == entries.size(),
             qPrintable(QStringLiteral("unexpected files: ") + entries.join(u", ")));
    QVERIFY2(leftovers < Rounds / 20, qPrintable(entries.join(u", ")));
    qInfo("%d rounds, %d of them saved before the kill, %d temporary files left, %lld ms", Rounds,
          roundsThatSaved, leftovers, clock.elapsed());
    QVERIFY2(roundsThatSaved > Rounds / 4, "kills must land while the child is saving");
}

QTEST_GUILESS_MAIN(tst_CrashSafe)
#include "tst_crashsafe.moc"
