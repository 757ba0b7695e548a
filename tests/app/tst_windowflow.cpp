#include "WindowEdges.h"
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

enum class Action { Use, QuitButton, QuitMenuWithHiddenTopic, CloseBox };

// The files named by the failed saves reported, in order; any other message whole.
QStringList unsavedFiles(const QStringList &messages)
{
    static const QRegularExpression saveReport(
        QStringLiteral("^Sorry, the file \"(.*)\" could not be saved!  \\S"));
    QStringList files;
    for (const QString &message : messages) {
        const QRegularExpressionMatch match = saveReport.match(message);
        files.append(match.hasMatch() ? QFileInfo(match.captured(1)).fileName() : message);
    }
    return files;
}
} // namespace

Q_DECLARE_METATYPE(Action)

class tst_WindowFlow : public QObject
{
    Q_OBJECT

private slots:
    void quitButtonWithoutTopicSavesCatalogueAndPrefs();
    void closeBoxSavesRowsAndPrefsAndQuits();
    void quitWithHiddenTopicWindowClosesBoth();
    void geometrySurvivesRestart();
    void prefsWrittenBeforeTopicWindowOpensGiveItsPlace();
    void failedSaveIsReported();
    void eachFailedFileIsToldOncePerAction_data();
    void eachFailedFileIsToldOncePerAction();
    void dataFolderThatCannotBeMadeIsToldAsSuch_data();
    void dataFolderThatCannotBeMadeIsToldAsSuch();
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

// Ending from the Topics window before any Topic was opened writes the place
// the Specific Topic window would open at; on a short screen that place is
// lifted, menu bar included, exactly as the window itself is.
void tst_WindowFlow::prefsWrittenBeforeTopicWindowOpensGiveItsPlace()
{
    WindowFixture f;
    f.fakes.screenHeight = 400;
    Window1 *w1 = f.start("#Window1Position 50,50,600,280\n#Window2Position 150,150,800,300\n");
    QVERIFY(!Window2::existing());
    w1->close();
    QVERIFY(!Window2::existing());
    const QList<QByteArray> written = f.folder.read("tavix.txt").split('\n');
    QCOMPARE(written.size(), 3);
    QVERIFY2(written[1].startsWith("#Window2Position "), written[1].constData());
    const QList<QByteArray> numbers = written[1].mid(17).split(',');
    QCOMPARE(numbers.size(), 4);

    Window2 *w2 = Window2::instance();
    QCOMPARE(numbers[0].toInt(), w2->Top());
    QCOMPARE(numbers[1].toInt(), w2->Left());
    verifyWindowEndsAt(w2, 400 - 20);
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

void tst_WindowFlow::eachFailedFileIsToldOncePerAction_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("unwritable");

    const QStringList catalogue{"tavixtopics.txt"};
    const QStringList prefs{"tavix.txt"};
    const std::pair<const char *, Action> actions[] = {
        {"Use", Action::Use},
        {"Quit button", Action::QuitButton},
        {"Quit menu item, Topic window hidden", Action::QuitMenuWithHiddenTopic},
    };
    for (const auto &[name, action] : actions) {
        QTest::addRow("%s: catalogue", name) << action << catalogue;
        QTest::addRow("%s: preferences", name) << action << prefs;
        QTest::addRow("%s: both", name) << action << catalogue + prefs;
    }
    QTest::newRow("close box: rows and preferences")
        << Action::CloseBox << QStringList{"Doctors.txt", "tavix.txt"};
}

// An action saves some files more than once (its own save, then the close
// handlers it runs); a file that cannot be saved is told once per action.
void tst_WindowFlow::eachFailedFileIsToldOncePerAction()
{
    QFETCH(Action, action);
    QFETCH(QStringList, unwritable);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window1 *w1 = f.start();
    if (action == Action::QuitMenuWithHiddenTopic) {
        QTest::mouseClick(useTopic(w1, 1)->ShowTopics, Qt::LeftButton);
        w1 = Window1::existing();
    }
    Window2 *w2 = action == Action::CloseBox ? useTopic(w1, 0) : nullptr;
    // Something else takes each file's place after it was read.
    for (const QString &name : std::as_const(unwritable)) {
        QFile::remove(f.folder.filePath(name));
        QVERIFY(QDir().mkpath(f.folder.filePath(name)));
    }
    f.fakes.messages.clear();

    switch (action) {
    case Action::Use:
        useTopic(w1, 0);
        break;
    case Action::QuitButton:
        QTest::mouseClick(w1->MyQuit, Qt::LeftButton);
        break;
    case Action::QuitMenuWithHiddenTopic:
        QVERIFY(dispatchMenuCommand(w1, "FileQuit"));
        break;
    case Action::CloseBox:
        w2->close();
        break;
    }
    QCOMPARE(unsavedFiles(f.fakes.messages), unwritable);

    // The next action tells again.
    if (action == Action::Use) {
        f.fakes.messages.clear();
        Window2::existing()->close();
        QCOMPARE(unsavedFiles(f.fakes.messages), QStringList(unwritable).filter("tavix.txt"));
    }
}

void tst_WindowFlow::dataFolderThatCannotBeMadeIsToldAsSuch_data()
{
    QTest::addColumn<bool>("configIsFile");

    QTest::newRow("a file in its place") << false;
    QTest::newRow("preferences folder is a file") << true;
}

void tst_WindowFlow::dataFolderThatCannotBeMadeIsToldAsSuch()
{
    QFETCH(bool, configIsFile);
    WindowFixture f;
    QTemporaryDir elsewhere;
    const QString config =
        configIsFile ? elsewhere.filePath(QStringLiteral("config")) : f.folder.configPath();
    QFile file(configIsFile ? config : f.folder.dataPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString folder = config + QStringLiteral("/Tavix");
    const QString reason =
        configIsFile ? QStringLiteral("Not a directory") : folder + " is a file, not a folder.";

    f.start();
    QCOMPARE(f.fakes.messages, QStringList{QStringLiteral("Sorry, the folder \"%1\" could not be "
                                                          "made!  %2")
                                               .arg(QDir::toNativeSeparators(folder), reason)});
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
