#include "WindowEdges.h"
#include "WindowFixture.h"

#include "info/AboutBox.h"
#include "info/Help.h"
#include "update/selfTest.h"
#include "widgets/MenuBars.h"
#include "widgets/Quit.h"
#include "widgets/Seams.h"

#include <QDirIterator>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>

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
enum class Leave { TopicsButton, CloseBox, QuitMenu };
enum class Answer { TryAgainAfterFreeing, TryAgainThenDiscard, Discard };
} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(Answer)

namespace {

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

// Answers the boxes of a failed save as answer says. While each is up, what
// the window still holds (holding(), empty once it is left) goes to *held,
// and for Try Again the blocker in the file's place is taken away.
void answerFailedSave(FakeSeams &fakes, Answer answer, const QString &blocker, QStringList *held,
                      std::function<QString()> holding)
{
    fakes.whileChoosing = [=] {
        const QString text = holding();
        held->append(text.isEmpty() ? QStringLiteral("window left") : text);
        if (answer == Answer::TryAgainAfterFreeing)
            QDir(blocker).removeRecursively();
    };
    if (answer == Answer::TryAgainAfterFreeing)
        fakes.choiceAnswers = {false};
    else if (answer == Answer::TryAgainThenDiscard)
        fakes.choiceAnswers = {false, true};
    else
        fakes.choiceAnswers = {true};
}

// Every box asked told that the file at blocker could not be saved, and why,
// and offered "Try Again" and "Discard Changes"; nothing else was shown.
void verifyAskedAboutFailedSave(const FakeSeams &fakes, const QString &blocker, int asked)
{
    const QString reported = QStringLiteral("Sorry, the file \"%1\" could not be saved!  ")
                                 .arg(QDir::toNativeSeparators(blocker));
    for (const QString &text : std::as_const(fakes.choices))
        QVERIFY2(text.startsWith(reported) && text.size() > reported.size(), qPrintable(text));
    QCOMPARE(fakes.choiceButtons,
             QList<QStringList>(asked, QStringList{"Try Again", "Discard Changes"}));
    QVERIFY2(fakes.messages.isEmpty(), qPrintable(fakes.messages.join(u'\n')));
}

template <typename Way> void addFailedSaveAnswers(const char *name, Way way)
{
    QTest::addRow("%s, space freed, Try Again", name) << way << Answer::TryAgainAfterFreeing;
    QTest::addRow("%s, Try Again, Discard Changes", name) << way << Answer::TryAgainThenDiscard;
    QTest::addRow("%s, Discard Changes", name) << way << Answer::Discard;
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
    void prefsWrittenBeforeTopicWindowOpensGiveItsPlace();
    void failedSaveKeepsTheRowsUntilTheUserGivesThemUp_data();
    void failedSaveKeepsTheRowsUntilTheUserGivesThemUp();
    void failedSaveAsksInTheRealBox();
    void failedCatalogueSaveKeepsTheTopicsUntilTheUserGivesThemUp_data();
    void failedCatalogueSaveKeepsTheTopicsUntilTheUserGivesThemUp();
    void unattendedFailedSaveWritesARescueFile_data();
    void unattendedFailedSaveWritesARescueFile();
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

void tst_WindowFlow::failedSaveKeepsTheRowsUntilTheUserGivesThemUp_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<Answer>("answer");
    addFailedSaveAnswers("Topics", Leave::TopicsButton);
    addFailedSaveAnswers("close box", Leave::CloseBox);
    addFailedSaveAnswers("Quit menu item", Leave::QuitMenu);
}

// A save that fails asks before the typed rows are given up: while the box is
// up the window stays with its rows, "Try Again" saves them once the file can
// be written, and only "Discard Changes" leaves without them.
void tst_WindowFlow::failedSaveKeepsTheRowsUntilTheUserGivesThemUp()
{
    QFETCH(Leave, leave);
    QFETCH(Answer, answer);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", "Dr Old\t\t\t\t\n");
    Window2 *w2 = useTopic(f.start(), 0);
    w2->TextField1->setText("Dr A");
    QTest::mouseClick(w2->AddRow, Qt::LeftButton);
    // Something else takes the file's place: the save cannot be made.
    const QString blocker = f.folder.filePath("Doctors.txt");
    QVERIFY(QFile::remove(blocker) && QDir().mkpath(blocker));

    QStringList heldWhileAsked;
    answerFailedSave(f.fakes, answer, blocker, &heldWhileAsked, [] {
        const QPointer<Window2> still = Window2::existing();
        return still && still->isVisible() && !Window1::existing()
                   ? WindowFixture::column(still->rowModel(), 0).join(u',')
                   : QString();
    });

    switch (leave) {
    case Leave::TopicsButton:
        QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
        break;
    case Leave::CloseBox:
        w2->close();
        break;
    case Leave::QuitMenu:
        quitApplication(0);
        break;
    }

    const int asked = answer == Answer::TryAgainThenDiscard ? 2 : 1;
    QCOMPARE(heldWhileAsked, QStringList(asked, QStringLiteral("Dr Old,Dr A")));
    verifyAskedAboutFailedSave(f.fakes, blocker, asked);

    if (answer == Answer::TryAgainAfterFreeing)
        QCOMPARE(f.folder.read("Doctors.txt"), QByteArray("Dr Old\t\t\t\t\nDr A\t\t\t\t\n"));
    else
        QVERIFY(QFileInfo(blocker).isDir());
    // Once answered, the window is left as asked.
    if (leave == Leave::TopicsButton) {
        QVERIFY(Window1::existing() && Window1::existing()->isVisible());
        QVERIFY(!w2->isVisible());
    } else {
        QVERIFY(!Window1::existing());
        QVERIFY(!Window2::existing() || Window2::existing()->isClosed());
    }
}

void tst_WindowFlow::failedCatalogueSaveKeepsTheTopicsUntilTheUserGivesThemUp_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<Answer>("answer");
    addFailedSaveAnswers("Use", Action::Use);
    addFailedSaveAnswers("Quit", Action::QuitButton);
}

// A Topic added while the catalogue cannot be written is not given up by
// "Use" or "Quit" unasked: the Topics window stays with it until the save
// is made or the user discards it, and the window is left only once.
void tst_WindowFlow::failedCatalogueSaveKeepsTheTopicsUntilTheUserGivesThemUp()
{
    QFETCH(Action, action);
    QFETCH(Answer, answer);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window1 *w1 = f.start();
    w1->TextField1->setText("Vets");
    QTest::mouseClick(w1->AddTopic, Qt::LeftButton);
    const QString blocker = f.folder.filePath("tavixtopics.txt");
    QVERIFY(QFile::remove(blocker) && QDir().mkpath(blocker));

    QStringList heldWhileAsked;
    answerFailedSave(f.fakes, answer, blocker, &heldWhileAsked, [] {
        const QPointer<Window1> still = Window1::existing();
        const QPointer<Window2> topic = Window2::existing();
        return still && still->isVisible() && !(topic && topic->isVisible())
                   ? WindowFixture::column(still->LB1->rowModel(), 0).join(u',')
                   : QString();
    });

    if (action == Action::Use) {
        WindowFixture::select(w1->LB1, 2);
        QTest::mouseClick(w1->UseTopic, Qt::LeftButton);
    } else {
        QTest::mouseClick(w1->MyQuit, Qt::LeftButton);
    }

    const int asked = answer == Answer::TryAgainThenDiscard ? 2 : 1;
    QCOMPARE(heldWhileAsked, QStringList(asked, QStringLiteral("Doctors,Medicines,Vets")));
    verifyAskedAboutFailedSave(f.fakes, blocker, asked);
    if (answer == Answer::TryAgainAfterFreeing)
        QCOMPARE(f.folder.read("tavixtopics.txt"), Catalogue + "Vets\t\t\t\t\t\n");
    else
        QVERIFY(QFileInfo(blocker).isDir());
    // Once answered, the window is left as asked.
    QVERIFY(!Window1::existing());
    if (action == Action::Use)
        QCOMPARE(Window2::existing() ? Window2::existing()->windowTitle() : QString(), "Vets");
}

// The real box: the failure told as before, "Try Again" the default and
// what Escape gives, so a stray key never throws the rows away.
void tst_WindowFlow::failedSaveAsksInTheRealBox()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window2 *w2 = useTopic(f.start(), 0);
    w2->TextField1->setText("Dr A");
    QTest::mouseClick(w2->AddRow, Qt::LeftButton);
    const QString blocker = f.folder.filePath("Doctors.txt");
    QVERIFY(QDir().mkpath(blocker));

    seams::setMessageBoxes(nullptr);
    const auto backToFake = qScopeGuard([&] { seams::setMessageBoxes(&f.fakes); });
    QStringList seen;
    QTimer answer;
    connect(&answer, &QTimer::timeout, &answer, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        QStringList buttons;
        for (const QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        buttons.sort();
        const auto caption = [](const QAbstractButton *button) {
            return button ? button->text() : QStringLiteral("(none)");
        };
        seen.append(box->text() + u'|' + buttons.join(u',') + u'|' + caption(box->defaultButton()) +
                    u'|' + caption(box->escapeButton()));
        // The first time the box is escaped, then space is made and Try Again pressed.
        if (seen.size() == 1) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            QDir(blocker).removeRecursively();
            if (QAbstractButton *button = box->defaultButton())
                button->click();
            else
                box->reject();
        }
    });
    answer.start(20);
    // Pressed inside the program's own event loop, as the user would.
    QTimer::singleShot(0, w2, [w2] {
        QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    answer.stop();

    const QString asked = QStringLiteral("Sorry, the file \"%1\" could not be saved!  ")
                              .arg(QDir::toNativeSeparators(blocker));
    QCOMPARE(seen.size(), 2);
    for (const QString &box : std::as_const(seen)) {
        QVERIFY2(box.startsWith(asked) &&
                     box.endsWith("|Discard Changes,Try Again|Try Again|Try Again"),
                 qPrintable(box));
    }
    QCOMPARE(f.folder.read("Doctors.txt"), QByteArray("Dr A\t\t\t\t\n"));
    QVERIFY(Window1::existing() && !w2->isVisible());
}

void tst_WindowFlow::unattendedFailedSaveWritesARescueFile_data()
{
    QTest::addColumn<bool>("topicOpen");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QByteArray>("rescued");
    QTest::newRow("rows of the open Topic")
        << true << "Doctors.txt" << QByteArray("Dr Old\t\t\t\t\nDr A\t\t\t\t\n");
    QTest::newRow("catalogue") << false << "tavixtopics.txt"
                               << QByteArray(Catalogue + "Pets\t\t\t\t\t\n");
}

// With nobody to answer (the system ends the program), what cannot be saved
// goes to a new file elsewhere, named on the error output.
void tst_WindowFlow::unattendedFailedSaveWritesARescueFile()
{
    QFETCH(bool, topicOpen);
    QFETCH(QString, blocked);
    QFETCH(QByteArray, rescued);
    WindowFixture f;
    QTemporaryDir dataHome;
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", "Dr Old\t\t\t\t\n");
    Window1 *w1 = f.start();
    Window2 *w2 = useTopic(w1, 0);
    w2->TextField1->setText("Dr A");
    QTest::mouseClick(w2->AddRow, Qt::LeftButton);
    if (!topicOpen) {
        QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
        w1 = Window1::existing();
        w1->TextField1->setText("Pets");
        QTest::mouseClick(w1->AddTopic, Qt::LeftButton);
    }
    const QString blocker = f.folder.filePath(blocked);
    QVERIFY(QFile::remove(blocker) && QDir().mkpath(blocker));

    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings.append(text);
        });
    seams::setUnattended(true);
    const auto restore = qScopeGuard([&] {
        seams::setUnattended(false);
        qInstallMessageHandler(previous);
        qputenv("XDG_DATA_HOME", oldDataHome);
    });
    // One failure, met by a save before the quit and again by the quit's
    // own, writes one rescue file.
    if (topicOpen)
        w2->SaveTavix();
    else
        w1->SaveTavixTopics();
    quitApplication(0);

    QVERIFY2(f.fakes.choices.isEmpty(), qPrintable(f.fakes.choices.join(u'\n')));
    QStringList rescues;
    QDirIterator it(dataHome.path(), {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        rescues.append(it.next());
    QCOMPARE(rescues.size(), 1);
    QFile file(rescues.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), rescued);
    const QString told = warnings.filter(QDir::toNativeSeparators(rescues.first())).join(u'\n');
    QVERIFY2(told.contains(QDir::toNativeSeparators(blocker)) &&
                 told.contains("could not be saved"),
             qPrintable(warnings.join(u'\n')));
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
    // A list nobody changed is not written: the Topics get a new order.
    if (unwritable.contains(u"tavixtopics.txt")) {
        WindowFixture::select(w1->LB1, 1);
        QTest::keyClick(w1->LB1, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(w1->LB1->rowModel()->cellText(0, 0), QStringLiteral("Medicines"));
    }
    if (w2 && unwritable.contains(u"Doctors.txt")) {
        w2->TextField1->setText(QStringLiteral("Dr New"));
        QTest::mouseClick(w2->AddRow, Qt::LeftButton);
    }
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
    // The rows are asked about, each other file told.
    QCOMPARE(unsavedFiles(f.fakes.choices + f.fakes.messages), unwritable);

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
