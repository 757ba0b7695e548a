/*
 * Checks FileResult::thenSave against each mix of a good or failed read and a working or failing
 * save. After a good read the save runs and its own result comes back, including its error. After
 * a failed read the save never runs, and the refusal text passed in becomes the error.
 */
#include "core/FileResult.h"

#include <QtTest>

using namespace tavix;

// A window keeps how reading its file went and saves through it: a file that
// exists but could not be read is never written over.
class tst_FileResult : public QObject
{
    Q_OBJECT

private slots:
    void saveFollowsTheRead_data();
    void saveFollowsTheRead();
};

void tst_FileResult::saveFollowsTheRead_data()
{
    QTest::addColumn<bool>("readWell");
    QTest::addColumn<bool>("saveWorks");
    QTest::addColumn<bool>("saveRuns");
    QTest::addColumn<QString>("error");

    // The same text is passed to thenSave below, so after a failed read the expected error is
    // exactly this refusal, not the read's own "Permission denied".
    const QString refusal = QStringLiteral("It could not be read, so it was left as it is.");
    QTest::newRow("read, saved") << true << true << true << QString();
    QTest::newRow("read, save failed") << true << false << true << QStringLiteral("Disk full");
    QTest::newRow("unreadable: not written") << false << true << false << refusal;
    QTest::newRow("unreadable, a save would fail too: not tried")
        << false << false << false << refusal;
}

void tst_FileResult::saveFollowsTheRead()
{
    QFETCH(bool, readWell);
    QFETCH(bool, saveWorks);
    QFETCH(bool, saveRuns);
    QFETCH(QString, error);

    const FileResult read =
        readWell ? FileResult() : FileResult::failure(QStringLiteral("Permission denied"));
    // Set only inside the save, so it shows whether thenSave ran the save at all.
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

QTEST_APPLESS_MAIN(tst_FileResult)
#include "tst_fileresult.moc"
