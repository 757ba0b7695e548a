/*
 * Checks how takeStartLock treats a lock file left in the test data folder, with FakeSeams
 * recording every question and message and giving the answers. lockText builds the lock as
 * newline-ended lines: pid, program name, host name and, when a machine id is given, that id and
 * this system's boot id. A lock naming another host, one that cannot be parsed, or one with this
 * host name but another machine id leads to a question; a lock of this host is judged by whether
 * its process runs, with no question. Process ids are found at run time, so the row data is built
 * in the _data functions.
 */
#include "FakeSeams.h"
#include "TestDataFolder.h"

#include "app/StartLock.h"

#include <QProcess>
#include <QSysInfo>
#include <QtTest>

using namespace tavix;

namespace {

// A process id that no longer runs: a child that has ended.
qint64 deadProcessId()
{
    // Runs "true" to its end; 0 comes back if it does not start or finish within ten seconds, and
    // callers reject that with QVERIFY(dead > 0).
    QProcess child;
    child.start(QStringLiteral("true"), {});
    if (!child.waitForStarted(10000))
        return 0;
    // Known while it runs only.
    const qint64 pid = child.processId();
    return child.waitForFinished(10000) ? pid : 0;
}

QByteArray ownProgramName()
{
    // The running test binary's file name, so that a lock with this process's pid names a program
    // that really runs under it.
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
}

QByteArray lockText(qint64 pid, const QByteArray &program, const QByteArray &host,
                    const QByteArray &machineId = {})
{
    // E.g. lockText(42, "tavix", "old-laptop") gives three lines; the two further lines are added
    // only for a non-empty machine id.
    QByteArray text = QByteArray::number(pid) + '\n' + program + '\n' + host + '\n';
    if (!machineId.isEmpty())
        text += machineId + '\n' + QSysInfo::bootUniqueId() + '\n';
    return text;
}

// The shared tail of every question; its two leading spaces follow the first sentence directly.
const QString RiskAndQuestion = QStringLiteral(
    "  If it is, starting here too would let the two overwrite each other's changes.  Are you "
    "sure that you want to start Tavix anyway?");

} // namespace

class tst_StartLock : public QObject
{
    Q_OBJECT

private slots:
    void lockOfAnotherInstallation_data();
    void lockOfAnotherInstallation();
    void lockOfThisMachine_data();
    void lockOfThisMachine();
};

void tst_StartLock::lockOfAnotherInstallation_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<QString>("question");

    const qint64 dead = deadProcessId();
    QVERIFY(dead > 0);
    const qint64 alive = QCoreApplication::applicationPid();
    const QString onOther =
        QStringLiteral("Tavix may still be running on the computer \"old-laptop\" as process %1.");
    // The host differs, so neither a dead nor a live pid here settles anything: both rows expect
    // the question naming that host and pid.
    QTest::newRow("another host, process gone")
        << lockText(dead, "tavix", "old-laptop") << onOther.arg(dead) + RiskAndQuestion;
    // That number may be anything on the other computer: it proves nothing here.
    QTest::newRow("another host, a process of that number runs here")
        << lockText(alive, ownProgramName(), "old-laptop") << onOther.arg(alive) + RiskAndQuestion;

    // %1 stays in the expected text and is replaced by the lock path in the test body, where the
    // test folder that path depends on exists.
    const QString unknown = QStringLiteral("Tavix may still be running: its lock file \"%1\" does "
                                           "not say where.") +
                            RiskAndQuestion;
    QTest::newRow("not a lock") << QByteArray("left by\nsomething else\n") << unknown;
    QTest::newRow("empty") << QByteArray() << unknown;

    const QByteArray machineId = QSysInfo::machineUniqueId();
    // Built only where the system gives a machine id: the same host name and a live pid, yet an id
    // of equal length filled with 'f', must still ask.
    if (!machineId.isEmpty()) {
        // A home folder restored onto a reinstalled system with the same name.
        QTest::newRow("this host name, another machine id")
            << lockText(alive, ownProgramName(), QSysInfo::machineHostName().toUtf8(),
                        QByteArray(machineId.size(), 'f'))
            << QStringLiteral("Tavix may still be running on the computer \"%1\" as process %2.")
                       .arg(QSysInfo::machineHostName())
                       .arg(alive) +
                   RiskAndQuestion;
    }
}

// A lock that cannot be proven alive names its holder and lets the user
// start anyway; Cancel leaves it as it is.
void tst_StartLock::lockOfAnotherInstallation()
{
    QFETCH(QByteArray, lock);
    QFETCH(QString, question);
    TestDataFolder folder;
    folder.write(QStringLiteral("tavix.lock"), lock);
    FakeSeams fakes;
    const QString lockPath = InstanceLock::lockFilePath();
    question.replace(QStringLiteral("%1"), lockPath);

    {
        // Answering No: nothing is held, exactly the one question was asked, no message shown, and
        // the lock file keeps its bytes.
        InstanceLock refused;
        fakes.confirmAnswers = {false};
        QVERIFY(!takeStartLock(refused));
        QVERIFY(!refused.isHeld());
        QCOMPARE(fakes.confirmations, QStringList{question});
        QVERIFY2(fakes.messages.isEmpty(), qPrintable(fakes.messages.join(u'\n')));
        QCOMPARE(folder.read(QStringLiteral("tavix.lock")), lock);
    }

    // Cleared so the second pass is checked against its own question only.
    fakes.confirmations.clear();
    InstanceLock taken;
    fakes.confirmAnswers = {true};
    // Answering Yes takes the lock, and its first line then holds this process's pid.
    QVERIFY(takeStartLock(taken));
    QVERIFY(taken.isHeld());
    QCOMPARE(fakes.confirmations, QStringList{question});
    QVERIFY2(fakes.messages.isEmpty(), qPrintable(fakes.messages.join(u'\n')));
    QCOMPARE(folder.read(QStringLiteral("tavix.lock")).split('\n').first(),
             QByteArray::number(QCoreApplication::applicationPid()));
    // Now this program's: the next start is told that Tavix runs.
    InstanceLock next;
    QCOMPARE(next.acquire(), InstanceLock::HeldElsewhere);
}

void tst_StartLock::lockOfThisMachine_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<bool>("runs");

    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const qint64 dead = deadProcessId();
    QVERIFY(dead > 0);
    // The runs column holds what takeStartLock must return: true where the owner's pid is gone,
    // false where it is this live process.
    QTest::newRow("process gone") << lockText(dead, ownProgramName(), host) << true;
    QTest::newRow("process gone, with machine id")
        << lockText(dead, ownProgramName(), host, QSysInfo::machineUniqueId()) << true;
    QTest::newRow("process alive")
        << lockText(QCoreApplication::applicationPid(), ownProgramName(), host) << false;
    QTest::newRow("process alive, with machine id")
        << lockText(QCoreApplication::applicationPid(), ownProgramName(), host,
                    QSysInfo::machineUniqueId())
        << false;
}

// A lock of this machine is judged without a question: one whose process is
// gone is taken over, one whose process runs tells that Tavix is running.
void tst_StartLock::lockOfThisMachine()
{
    QFETCH(QByteArray, lock);
    QFETCH(bool, runs);
    TestDataFolder folder;
    folder.write(QStringLiteral("tavix.lock"), lock);
    FakeSeams fakes;
    // A Yes is ready, yet the test checks no question is asked at all.
    fakes.confirmAnswers = {true};

    InstanceLock here;
    QCOMPARE(takeStartLock(here), runs);
    QCOMPARE(here.isHeld(), runs);
    QVERIFY2(fakes.confirmations.isEmpty(), qPrintable(fakes.confirmations.join(u'\n')));
    // A refused start shows only alreadyRunningText and leaves the lock file byte for byte as it
    // was.
    QCOMPARE(fakes.messages,
             runs ? QStringList() : QStringList{InstanceLock::alreadyRunningText()});
    if (!runs)
        QCOMPARE(folder.read(QStringLiteral("tavix.lock")), lock);
}

QTEST_MAIN(tst_StartLock)
#include "tst_startlock.moc"
