#include "WindowFixture.h"

#include "info/AboutBox.h"
#include "info/Help.h"
#include "update/selfTest.h"
#include "widgets/MenuBars.h"
#include "widgets/Quit.h"

using namespace tavix;

namespace {
const QByteArray Catalogue = "Doctors\tName\tPhone\t\t\t\nMedicines\tName\t\t\t\t\n";

Window2 *useTopic(Window1 *w1, int row)
{
    WindowFixture::select(w1->LB1, row);
    QTest::mouseClick(w1->UseTopic, Qt::LeftButton);
    return Window2::existing();
}

// Counts how often each window's close handler ran: each must run once.
int prefsWrites(const TestDataFolder &folder)
{
    return folder.read("tavix.txt").count("#Window1Position");
}
} // namespace

class tst_WindowFlow : public QObject
{
    Q_OBJECT

private slots:
    void quitButtonWithoutTopicSavesCatalogueAndPrefs();
    void closeBoxSavesRowsAndPrefsAndQuits();
    void quitWithHiddenTopicWindowClosesBoth();
    void geometrySurvivesRestart();
    void failedSaveIsReported();
    void menuCommandsReachTheirWindow();
};

void tst_WindowFlow::quitButtonWithoutTopicSavesCatalogueAndPrefs()
{
    WindowFixture f;
    Window1 *w1 = f.start();
    w1->TextField1->setText("Pets");
    QTest::mouseClick(w1->AddTopic, Qt::LeftButton);
    QTest::mouseClick(w1->MyQuit, Qt::LeftButton);
    QCOMPARE(f.folder.read("tavixtopics.txt"), QByteArray("Pets\t\t\t\t\t\n"));
    QCOMPARE(f.folder.read("tavix.txt"),
             QByteArray("#Window1Position 150,150,600,280\n#Window2Position 150,150,800,400\n"));
    QVERIFY(!Window1::existing());
    QVERIFY(!Window2::existing());
    // With no Topic open, no record file is written.
    QCOMPARE(QDir(f.folder.dataPath()).entryList(QDir::Files),
             (QStringList{"tavix.txt", "tavixtopics.txt"}));
}

void tst_WindowFlow::closeBoxSavesRowsAndPrefsAndQuits()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window2 *w2 = useTopic(f.start(), 0);
    QVERIFY(w2);
    w2->TextField1->setText("Dr A");
    QTest::mouseClick(w2->AddRow, Qt::LeftButton);
    w2->setHeight(300);
    w2->close();
    QCOMPARE(f.folder.read("Doctors.txt"), QByteArray("Dr A\t\t\t\t\n"));
    QVERIFY(f.folder.read("tavix.txt").endsWith("#Window2Position 150,150,800,300\n"));
    QVERIFY(!Window2::existing());
    QVERIFY(!Window1::existing());
}

void tst_WindowFlow::quitWithHiddenTopicWindowClosesBoth()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window2 *w2 = useTopic(f.start(), 0);
    w2->TextField1->setText("Dr A");
    QTest::mouseClick(w2->AddRow, Qt::LeftButton);
    QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
    QVERIFY(!w2->isVisible());

    Window1 *w1 = Window1::existing();
    w1->TextField1->setText("Pets");
    QTest::mouseClick(w1->AddTopic, Qt::LeftButton);
    // Remove what was saved so far: the quit alone must write everything again.
    QFile::remove(f.folder.filePath("tavixtopics.txt"));
    QFile::remove(f.folder.filePath("tavix.txt"));
    QFile::remove(f.folder.filePath("Doctors.txt"));

    quitApplication(0);
    QCOMPARE(f.folder.read("tavixtopics.txt"), Catalogue + "Pets\t\t\t\t\t\n");
    QCOMPARE(prefsWrites(f.folder), 1);
    // The hidden window holds no current Topic: its close saves no rows anywhere.
    QVERIFY(!f.folder.exists("Doctors.txt"));
    QVERIFY(!f.folder.exists(".txt"));
    QVERIFY(!Window1::existing());
    QVERIFY(!Window2::existing());
}

void tst_WindowFlow::geometrySurvivesRestart()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window1 *w1 = f.start();
    QVERIFY(QTest::qWaitForWindowExposed(w1));
    w1->setGeometry(QRect(QPoint(300, 200), w1->geometry().size()));
    w1->setHeight(330);
    QTRY_COMPARE(prefModule::Window1Top, 200);
    Window2 *w2 = useTopic(w1, 1);
    w2->setGeometry(QRect(QPoint(40, 60), w2->geometry().size()));
    w2->setHeight(500);
    w2->close();
    QCOMPARE(f.folder.read("tavix.txt"),
             QByteArray("#Window1Position 200,300,600,330\n#Window2Position 60,40,800,500\n"));

    // A new run reads the file again.
    WindowFixture second;
    second.folder.write("tavix.txt", f.folder.read("tavix.txt"));
    second.folder.write("tavixtopics.txt", f.folder.read("tavixtopics.txt"));
    Window1 *again = second.start(second.folder.read("tavix.txt"));
    QCOMPARE(QRect(again->Left(), again->Top(), again->Width(), again->Height()),
             QRect(300, 200, 600, 330));
    Window2 *topic = useTopic(again, 0);
    QCOMPARE(QRect(topic->Left(), topic->Top(), topic->Width(), topic->Height()),
             QRect(40, 60, 800, 500));
}

void tst_WindowFlow::failedSaveIsReported()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window2 *w2 = useTopic(f.start(), 0);
    w2->TextField1->setText("Dr A");
    QTest::mouseClick(w2->AddRow, Qt::LeftButton);
    // Something else takes the file's place: the save cannot be made.
    QDir().mkpath(f.folder.filePath("Doctors.txt"));
    QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
    QCOMPARE(f.fakes.messages.size(), 1);
    QVERIFY2(f.fakes.messages.first().contains("Doctors.txt") &&
                 f.fakes.messages.first().contains("could not be saved"),
             qPrintable(f.fakes.messages.first()));
}

void tst_WindowFlow::menuCommandsReachTheirWindow()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window1 *w1 = f.start("#Window1Position 100,110,600,280\n#Window2Position 300,310,800,400\n");
    QVERIFY(menuItem(w1, "FilePrintHelp"));
    QVERIFY(dispatchMenuCommand(w1, "HelpAboutBox"));
    QVERIFY(AboutBox::existing());
    // "Check Now" reports the command as not handled, as the program always has.
    QVERIFY(!dispatchMenuCommand(w1, "CheckforUpdateCheckNow"));
    QVERIFY(selfTest::existing());
    delete AboutBox::existing();
    delete selfTest::existing();
    QVERIFY(dispatchMenuCommand(w1, "HelpShowHelp"));
    QVERIFY(Help::existing());
    QCOMPARE(QPoint(Help::existing()->Left(), Help::existing()->Top()), QPoint(130, 120));
    // Print Help closes the help window, printed or not.
    QVERIFY(dispatchMenuCommand(w1, "FilePrintHelp"));
    QTRY_VERIFY(!Help::existing());

    Window2 *w2 = useTopic(w1, 0);
    QVERIFY(!menuItem(w2, "FilePrintHelp"));
    QVERIFY(menuItem(w2, "FilePrintInformation"));
    QVERIFY(dispatchMenuCommand(w2, "HelpShowHelp"));
    QCOMPARE(QPoint(Help::existing()->Left(), Help::existing()->Top()), QPoint(330, 320));
}

QTEST_MAIN(tst_WindowFlow)
#include "tst_windowflow.moc"
