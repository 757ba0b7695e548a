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
        {u"tavixtopics.txt"_qs, &crashsafe::catalogueBytes},
        {u"Doctors.txt"_qs, &crashsafe::recordBytes},
        {u"tavix.txt"_qs, &crashsafe::prefsBytes},
    };
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QString context = u"random seed %1, round %2"_qs.arg(seed);

    int roundsThatSaved = 0;
    QElapsedTimer clock;
    clock.start();
    for (int round = 1; round <= Rounds; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral(TAVIX_CRASHSAFE_CHILD),
                    {QString::number(round * GenerationsPerRound)});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        if (round == 1) {
            // Until the first complete save there is nothing to keep.
            QTRY_VERIFY2_WITH_TIMEOUT(folder.exists(files[2].name), "the child never saved", 10000);
        }
        QThread::usleep(random.bounded(1000u, 15000u));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                 qPrintable(u"the child ended by itself: "_qs + context.arg(round)));

        bool saved = false;
        for (SavedFile &file : files) {
            const QByteArray bytes = folder.read(file.name);
            const qint64 generation = generationIn(bytes, file.bytesOf);
            QVERIFY2(generation > 0, qPrintable(file.name + u" is not a complete save ("_qs +
                                                QString::number(bytes.size()) + u" bytes), "_qs +
                                                context.arg(round)));
            QVERIFY2(
                generation >= file.generation,
                qPrintable(file.name + u" went back to an older save, "_qs + context.arg(round)));
            saved = saved || generation > file.generation;
            file.generation = generation;
        }
        if (saved)
            ++roundsThatSaved;
    }

    // Only the files themselves may be left: no temporary file piles up from
    // the saves that were cut off.
    QCOMPARE(QDir(folder.dataPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{u"Doctors.txt"_qs, u"tavix.txt"_qs, u"tavixtopics.txt"_qs}));
    qInfo("%d rounds, %d of them saved before the kill, %lld ms", Rounds, roundsThatSaved,
          clock.elapsed());
    QVERIFY2(roundsThatSaved > Rounds / 2, "most kills must land while the child is saving");
}

QTEST_GUILESS_MAIN(tst_CrashSafe)
#include "tst_crashsafe.moc"
