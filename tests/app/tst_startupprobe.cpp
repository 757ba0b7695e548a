#include "TestDataFolder.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// The start-up probe that scripts/bench times the program with: it must say
// when the Topics window has been drawn, end there, and leave every file as
// it was.
class tst_StartupProbe : public QObject
{
    Q_OBJECT

private slots:
    void endsOnceShownWithoutSaving();
};

void tst_StartupProbe::endsOnceShownWithoutSaving()
{
    TestDataFolder folder;
    const QByteArray catalogue = "Doctors\tName\tPhone\tNotes\tAddress\t\n";
    const QByteArray prefs = "#Window1Position 40,50,600,300\n";
    folder.write(QStringLiteral("tavixtopics.txt"), catalogue);
    folder.write(QStringLiteral("tavix.txt"), prefs);
    const QDateTime written =
        QFileInfo(folder.filePath(QStringLiteral("tavixtopics.txt"))).lastModified();

    QProcess tavix;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.configPath());
    environment.insert(QStringLiteral("TAVIX_STARTUP_PROBE"), QStringLiteral("1"));
    tavix.setProcessEnvironment(environment);
    tavix.start(QStringLiteral(TAVIX_PROGRAM), {});
    QVERIFY2(tavix.waitForFinished(60000), "the program did not end after its window was shown");
    QCOMPARE(tavix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tavix.exitCode(), 0);
    QCOMPARE(tavix.readAllStandardOutput(), QByteArray("shown\n"));

    QCOMPARE(folder.read(QStringLiteral("tavixtopics.txt")), catalogue);
    QCOMPARE(folder.read(QStringLiteral("tavix.txt")), prefs);
    QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("tavixtopics.txt"))).lastModified(), written);
    // The instance lock of the ended process stays behind; the next start
    // takes it over, since its owner is gone.
    QCOMPARE(QDir(folder.dataPath()).entryList(QDir::Files),
             (QStringList{"tavix.lock", "tavix.txt", "tavixtopics.txt"}));
}

QTEST_GUILESS_MAIN(tst_StartupProbe)
#include "tst_startupprobe.moc"
