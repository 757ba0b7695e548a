/*
 * Tests InstanceLock, which lets only one program at a time hold the data folder's lock file. Most
 * cases start this same test binary again as a child with TAVIX_LOCK_CHILD set. Seeing that
 * variable, main skips the tests and runs runChild, which tries the lock, prints one word for the
 * outcome and, if it won, keeps the lock until it is killed. The tests read that word through
 * childSays, kill holders with SIGKILL to leave stale lock files, and change those files' owner,
 * mode or type to check what the next acquire returns.
 */
#include "core/InstanceLock.h"

#include "TestDataFolder.h"
#include "WithoutRootPowers.h"

#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavix;

namespace {

// Started again as a child with TAVIX_LOCK_CHILD set: takes the lock, says
// what happened on stdout and, when it holds the lock, keeps it until killed.
int runChild()
{
    InstanceLock lock;
    const InstanceLock::Outcome outcome = lock.acquire();
    // The printed word is picked by the outcome's value; the tests compare only "acquired" and
    // "held".
    const char *words[] = {"acquired", "held", "unproven", "unavailable", "blocked"};
    std::printf("%s\n", words[outcome]);
    std::fflush(stdout);
    // Any outcome but Acquired ends the child at once, so "held" children finish by themselves and
    // can be waited for.
    if (outcome != InstanceLock::Acquired)
        return 0;
    // The test never writes to or closes the child's stdin, so fgets keeps waiting and the lock
    // stays held until the kill.
    char ignored[16];
    // Reading stdin blocks until the test kills this process.
    while (std::fgets(ignored, sizeof ignored, stdin))
        ;
    return 0;
}

QString childSays(QProcess &child)
{
    // Waits ten seconds for the child's first line; on a timeout the returned text names the
    // error, so a failing QCOMPARE shows why.
    if (!child.waitForReadyRead(10000))
        return QStringLiteral("(no answer: %1)").arg(child.errorString());
    return QString::fromLatin1(child.readLine()).trimmed();
}

void startChild(QProcess &child)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVIX_LOCK_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs this very executable with no arguments; the environment variable alone sends main down
    // the child path.
    child.start(QCoreApplication::applicationFilePath(), {});
}

} // namespace

class tst_InstanceLock : public QObject
{
    Q_OBJECT

private slots:
    void secondHolderInProcessIsRefused();
    void secondProcessIsRefusedAndTouchesNothing();
    void lockOfKilledProcessIsTakenOver();
    void missingFolderIsCreated();
    void folderThatIsAFileGivesNoLock();
    void staleLockTheUserCannotWriteIsTakenOver_data();
    void staleLockTheUserCannotWriteIsTakenOver();
    void staleLockWithoutRootPowers();
    void folderInTheLockFilesPlaceIsNamed();
};

void tst_InstanceLock::secondHolderInProcessIsRefused()
{
    TestDataFolder folder;
    InstanceLock first;
    QCOMPARE(first.acquire(), InstanceLock::Acquired);
    QVERIFY(first.isHeld());
    QVERIFY(QFile::exists(InstanceLock::lockFilePath()));

    InstanceLock second;
    QCOMPARE(second.acquire(), InstanceLock::HeldElsewhere);
    QVERIFY(!second.isHeld());

    QLockFile plain(InstanceLock::lockFilePath());
    QVERIFY2(!plain.tryLock(0), "a held lock must refuse any other QLockFile");
}

void tst_InstanceLock::secondProcessIsRefusedAndTouchesNothing()
{
    TestDataFolder folder;
    folder.write(QStringLiteral("tavixtopics.txt"), "Doctors\tName\t\t\t\t\n");

    QProcess holder;
    startChild(holder);
    QCOMPARE(childSays(holder), QStringLiteral("acquired"));

    const QDir dir(folder.dataPath());
    const QStringList before = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Kept to prove that the refused second process neither rewrote nor removed the holder's lock
    // file.
    const QByteArray lockBefore = folder.read(QStringLiteral("tavix.lock"));
    QVERIFY2(!lockBefore.isEmpty(), "the holder's lock names its process");

    QProcess second;
    startChild(second);
    QCOMPARE(childSays(second), QStringLiteral("held"));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);

    // While the child holds the lock, this process is refused as well, not only a freshly started
    // child.
    InstanceLock here;
    QCOMPARE(here.acquire(), InstanceLock::HeldElsewhere);

    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    QCOMPARE(folder.read(QStringLiteral("tavix.lock")), lockBefore);
    QCOMPARE(folder.read(QStringLiteral("tavixtopics.txt")), QByteArray("Doctors\tName\t\t\t\t\n"));

    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
}

// A program that was killed leaves its lock file behind; the next start must
// not be locked out by it.
void tst_InstanceLock::lockOfKilledProcessIsTakenOver()
{
    TestDataFolder folder;
    QProcess holder;
    startChild(holder);
    QCOMPARE(childSays(holder), QStringLiteral("acquired"));
    holder.kill(); // SIGKILL: no chance to remove the lock file
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY2(QFile::exists(InstanceLock::lockFilePath()), "the killed holder left its lock");

    InstanceLock next;
    // The dead holder's stale file must not block this acquire; the third child then proves that
    // the taken-over lock is really held.
    QCOMPARE(next.acquire(), InstanceLock::Acquired);

    QProcess third;
    startChild(third);
    QCOMPARE(childSays(third), QStringLiteral("held"));
    QVERIFY(third.waitForFinished(10000));
}

void tst_InstanceLock::missingFolderIsCreated()
{
    TestDataFolder folder;
    QVERIFY(!QFileInfo::exists(folder.dataPath()));
    InstanceLock lock;
    QCOMPARE(lock.acquire(), InstanceLock::Acquired);
    QVERIFY(QFileInfo(folder.dataPath()).isDir());
}

void tst_InstanceLock::folderThatIsAFileGivesNoLock()
{
    TestDataFolder folder;
    QFile blocker(folder.dataPath());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    InstanceLock lock;
    QCOMPARE(lock.acquire(), InstanceLock::Unavailable);
    QVERIFY(!lock.isHeld());
    QVERIFY2(!lock.error().isEmpty(), "the reason must be given");
}

void tst_InstanceLock::staleLockTheUserCannotWriteIsTakenOver_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::newRow("read-only") << 0444 << false;
    QTest::newRow("another user's, as a program run as root leaves it") << 0644 << true;
}

// What a killed program run as root leaves: only the folder's permission is
// needed to replace it, not the lock file's own.
void tst_InstanceLock::staleLockTheUserCannotWriteIsTakenOver()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    TestDataFolder folder;
    QProcess holder;
    startChild(holder);
    QCOMPARE(childSays(holder), QStringLiteral("acquired"));
    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    const QByteArray lockPath = QFile::encodeName(InstanceLock::lockFilePath());
    // Giving the file to another user needs root powers; without them this case is skipped, not
    // failed.
    if (otherOwner && ::chown(lockPath.constData(), 65534, 65534) != 0)
        QSKIP("no file can be given to another user here");
    // The mode is set after any owner change; in both rows the current user cannot write the file
    // itself, so acquire must replace it through the folder.
    QCOMPARE(::chmod(lockPath.constData(), mode_t(mode)), 0);

    InstanceLock next;
    QCOMPARE(next.acquire(), InstanceLock::Acquired);
    QVERIFY(next.isHeld());
    QProcess third;
    startChild(third);
    QCOMPARE(childSays(third), QStringLiteral("held"));
    QVERIFY(third.waitForFinished(10000));
}

// Root may write any file; the same cases in a process without root's powers.
void tst_InstanceLock::staleLockWithoutRootPowers()
{
    // The lock of another user is made while the powers are still there.
    rerunWithoutRootPowers(QStringLiteral("staleLockTheUserCannotWriteIsTakenOver:read-only"),
                           QStringLiteral("-chown,-dac_override,-dac_read_search,-fowner"));
}

void tst_InstanceLock::folderInTheLockFilesPlaceIsNamed()
{
    TestDataFolder folder;
    // A folder is made at the lock file's own path, and acquire must neither use it nor remove it.
    QVERIFY(QDir().mkpath(InstanceLock::lockFilePath()));
    InstanceLock lock;
    QCOMPARE(lock.acquire(), InstanceLock::Blocked);
    QVERIFY(!lock.isHeld());
    // The error must give both the path and the word "folder", so the user can find what is
    // blocking the lock.
    QVERIFY2(lock.error().contains(InstanceLock::lockFilePath()) &&
                 lock.error().contains(QStringLiteral("folder")),
             qPrintable(lock.error()));
    QVERIFY(QFileInfo(InstanceLock::lockFilePath()).isDir());
}

int main(int argc, char *argv[])
{
    // Checked before QCoreApplication and QTest are set up, so a child run never parses test
    // arguments or runs any test.
    if (qEnvironmentVariableIsSet("TAVIX_LOCK_CHILD"))
        return runChild();
    QCoreApplication app(argc, argv);
    tst_InstanceLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instancelock.moc"
