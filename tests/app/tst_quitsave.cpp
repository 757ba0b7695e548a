// Ending the program by a signal, by the end of the desktop's session or by
// Ctrl+Q saves what the user typed exactly as the Quit command or the close
// box does: the same catalogue, the same rows of the open Topic, the same
// preferences, byte for byte.
#include "ProgramRun.h"
#include "WindowFixture.h"

#include "app/App.h"
#include "app/QuitSignals.h"

#include <QSessionManager>
#include <QTimer>

#include <csignal>
#include <unistd.h>

using namespace tavix;

namespace {

const QByteArray Catalogue = "Doctors\tName\tPhone\t\t\t\nMedicines\tDrug\tDose\t\t\t\n";
const QByteArray Records = "Dr Smith\t555-0100\t\t\n";
const QByteArray Prefs = "#Window1Position 150,150,600,280\n#Window2Position 150,150,800,400\n";

enum class Ending {
    Quit,       // "Quit" in the Topics window, the close box in the Topic window
    Signal,     // a signal to the process
    SessionEnd, // the desktop's session ends: Qt's Quit event
    CtrlQ,      // Ctrl+Q in the window showing
};

struct Saved
{
    QStringList entries;
    QByteArray catalogue, records, prefs;
    bool operator==(const Saved &) const = default;
};

Saved savedIn(const TestDataFolder &folder)
{
    return {QDir(folder.dataPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            folder.read(QStringLiteral("tavixtopics.txt")),
            folder.read(QStringLiteral("Doctors.txt")), folder.read(QStringLiteral("tavix.txt"))};
}

QString describe(const Saved &saved)
{
    return saved.entries.join(u", ") + "\n--- tavixtopics.txt\n" +
           QString::fromUtf8(saved.catalogue) + "--- Doctors.txt\n" +
           QString::fromUtf8(saved.records) + "--- tavix.txt\n" + QString::fromUtf8(saved.prefs);
}

// What QCOMPARE prints of two different results.
char *toString(const Saved &saved)
{
    return QTest::toString(describe(saved));
}

void useTopic(Window1 *w1, int row)
{
    WindowFixture::select(w1->LB1, row);
    QTest::mouseClick(w1->UseTopic, Qt::LeftButton);
}

void addRow(Window2 *w2, const QString &name, const QString &phone)
{
    QTest::keyClicks(w2->TextField1, name);
    QTest::keyClicks(w2->TextField2, phone);
    QTest::mouseClick(w2->AddRow, Qt::LeftButton);
}

// Runs the real event loop until the program ends itself; the ending is
// started from inside it, as the user or the system would.
int runUntilQuit(const std::function<void()> &ending)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [] { QCoreApplication::exit(99); });
    watchdog.start(30000);
    QTimer::singleShot(0, &watchdog, ending);
    return QApplication::exec();
}

} // namespace

class tst_QuitSave : public QObject
{
    Q_OBJECT

private slots:
    void signalSavesAsQuit_data();
    void signalSavesAsQuit();
    void logoutSavesAndSessionEndSavesAgain_data();
    void logoutSavesAndSessionEndSavesAgain();
    void ctrlQSavesAsQuit_data();
    void ctrlQSavesAsQuit();
    void programSavesAsQuitOnSigterm();

private:
    Saved run(bool topicOpen, Ending ending, int signalNumber, bool logoutFirst = false);
};

void tst_QuitSave::signalSavesAsQuit_data()
{
    QTest::addColumn<bool>("topicOpen");
    QTest::addColumn<int>("signalNumber");
    const std::pair<const char *, int> signals_[] = {
        {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto &[name, number] : signals_) {
        QTest::addRow("Topic open, %s", name) << true << number;
        QTest::addRow("Topics window, %s", name) << false << number;
    }
}

void tst_QuitSave::signalSavesAsQuit()
{
    QFETCH(bool, topicOpen);
    QFETCH(int, signalNumber);

    const Saved byQuit = run(topicOpen, Ending::Quit, 0);
    if (QTest::currentTestFailed())
        return;
    // What the user did before the ending is in the files at all.
    QVERIFY2(byQuit.records.contains("Dr New\t555-0142\t\t\t\n"), qPrintable(describe(byQuit)));
    QVERIFY2(byQuit.prefs.contains("#Window2Position 150,150,800,333\n"),
             qPrintable(describe(byQuit)));
    if (!topicOpen)
        QVERIFY2(byQuit.catalogue.contains("Pets\tKind\t\t\t\t\n"), qPrintable(describe(byQuit)));

    const Saved bySignal = run(topicOpen, Ending::Signal, signalNumber);
    QCOMPARE(bySignal, byQuit);
}

void tst_QuitSave::logoutSavesAndSessionEndSavesAgain_data()
{
    QTest::addColumn<bool>("topicOpen");
    QTest::addColumn<Ending>("ending");
    QTest::newRow("Topic open, SIGTERM") << true << Ending::Signal;
    QTest::newRow("Topic open, session ends") << true << Ending::SessionEnd;
    QTest::newRow("Topics window, SIGTERM") << false << Ending::Signal;
    QTest::newRow("Topics window, session ends") << false << Ending::SessionEnd;
}

// At logout the desktop first asks for everything to be saved; the program
// saves and runs on (run() checks that), as the user may still cancel the
// logout. What changes after that is saved when the session really ends.
void tst_QuitSave::logoutSavesAndSessionEndSavesAgain()
{
    QFETCH(bool, topicOpen);
    QFETCH(Ending, ending);

    const Saved byQuit = run(topicOpen, Ending::Quit, 0);
    if (QTest::currentTestFailed())
        return;
    const QByteArray later = topicOpen ? "Dr Later\t555-0199\t\t\t\n" : "Vets\tKind\t\t\t\t\n";
    QVERIFY2((topicOpen ? byQuit.records : byQuit.catalogue).contains(later),
             qPrintable(describe(byQuit)));

    const Saved byLogout = run(topicOpen, ending, SIGTERM, true);
    QCOMPARE(byLogout, byQuit);
}

void tst_QuitSave::ctrlQSavesAsQuit_data()
{
    QTest::addColumn<bool>("topicOpen");
    QTest::newRow("Topic window, as its close box") << true;
    QTest::newRow("Topics window, as its Quit button") << false;
}

// The Topic window's menus show no Quit item, yet Ctrl+Q quits there too.
void tst_QuitSave::ctrlQSavesAsQuit()
{
    QFETCH(bool, topicOpen);
    const Saved byQuit = run(topicOpen, Ending::Quit, 0);
    if (QTest::currentTestFailed())
        return;
    const Saved byCtrlQ = run(topicOpen, Ending::CtrlQ, 0);
    QCOMPARE(byCtrlQ, byQuit);
}

// The same steps in a fresh data folder, then the ending. With a Topic open,
// its window holds a row and a height not saved yet; on the Topics window, a
// Topic and the Topic window's height are not saved yet. Then, after the
// desktop's save request at logout when asked for, one change more: a row or
// a Topic.
Saved tst_QuitSave::run(bool topicOpen, Ending ending, int signalNumber, bool logoutFirst)
{
    WindowFixture f;
    f.folder.write(QStringLiteral("tavixtopics.txt"), Catalogue);
    f.folder.write(QStringLiteral("Doctors.txt"), Records);
    f.folder.write(QStringLiteral("tavix.txt"), Prefs);
    App app;
    app.Event_Open();
    [] { QCOMPARE(QuitSignals::install(), QString()); }();

    useTopic(Window1::existing(), 0);
    Window2 *w2 = Window2::existing();
    [&] { QVERIFY(w2); }();
    if (!w2)
        return {};
    addRow(w2, QStringLiteral("Dr New"), QStringLiteral("555-0142"));
    w2->setHeight(333);
    if (!topicOpen) {
        QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
        Window1 *w1 = Window1::existing();
        QTest::keyClicks(w1->TextField1, QStringLiteral("Pets"));
        QTest::keyClicks(w1->TextField2, QStringLiteral("Kind"));
        QTest::mouseClick(w1->AddTopic, Qt::LeftButton);
    }

    if (logoutFirst) {
        auto *session = qApp->findChild<QSessionManager *>();
        [&] { QVERIFY2(session, "Qt made no session manager"); }();
        if (!session)
            return {};
        emit qApp->commitDataRequest(*session);
        const Saved checkpoint = savedIn(f.folder);
        [&] {
            QVERIFY2(Window2::existing(), "the save request at logout closed the Topic window");
            QCOMPARE(Window2::existing()->isVisible(), topicOpen);
            if (!topicOpen)
                QVERIFY2(Window1::existing() && Window1::existing()->isVisible(),
                         "the save request at logout closed the Topics window");
            QVERIFY2(checkpoint.records.contains("Dr New\t555-0142\t\t\t\n") &&
                         checkpoint.prefs.contains("#Window2Position 150,150,800,333\n") &&
                         (topicOpen || checkpoint.catalogue.contains("Pets\tKind\t\t\t\t\n")),
                     qPrintable(describe(checkpoint)));
        }();
    }
    if (topicOpen) {
        addRow(w2, QStringLiteral("Dr Later"), QStringLiteral("555-0199"));
    } else {
        Window1 *w1 = Window1::existing();
        [&] { QVERIFY(w1); }();
        if (!w1)
            return {};
        QTest::keyClicks(w1->TextField1, QStringLiteral("Vets"));
        QTest::keyClicks(w1->TextField2, QStringLiteral("Kind"));
        QTest::mouseClick(w1->AddTopic, Qt::LeftButton);
    }

    int exitCode = -1;
    if (ending == Ending::Signal) {
        exitCode = runUntilQuit([signalNumber] { ::kill(::getpid(), signalNumber); });
    } else if (ending == Ending::SessionEnd) {
        exitCode =
            runUntilQuit([] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); });
    } else if (ending == Ending::CtrlQ) {
        QWidget *showing = topicOpen ? static_cast<QWidget *>(w2) : Window1::existing();
        // Typed while a text field holds the focus, as it mostly does.
        QWidget *field =
            topicOpen ? static_cast<QWidget *>(w2->TextField1) : Window1::existing()->TextField1;
        exitCode = runUntilQuit([showing, field] {
            showing->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(showing));
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
        });
    } else if (topicOpen) {
        // The Topic window has no Quit item: its close box quits.
        exitCode = runUntilQuit([w2] { w2->close(); });
    } else {
        exitCode =
            runUntilQuit([] { QTest::mouseClick(Window1::existing()->MyQuit, Qt::LeftButton); });
    }
    [&] {
        QCOMPARE(exitCode, 0);
        QVERIFY(!Window1::existing());
        QVERIFY(!Window2::existing());
        QVERIFY2(f.fakes.messages.isEmpty(), qPrintable(f.fakes.messages.join(u'\n')));
    }();
    return savedIn(f.folder);
}

// The real program on a catalogue and preferences written in another form
// than a save writes: SIGTERM must leave the files the Quit button leaves.
// An unchanged list writes nothing, whatever form its file has.
void tst_QuitSave::programSavesAsQuitOnSigterm()
{
    const QByteArray catalogue = "\xEF\xBB\xBF"
                                 "Doctors\tName\tPhone\r\nMedicines\tDrug\r\n";
    const QByteArray prefs = "#window1position 150,150,600,280\r\n"
                             "' placed by hand\r\n"
                             "#WINDOW2POSITION 150,150,800,400\r\n";

    Saved byQuit;
    {
        WindowFixture f;
        f.folder.write(QStringLiteral("tavixtopics.txt"), catalogue);
        f.folder.write(QStringLiteral("tavix.txt"), prefs);
        App app;
        app.Event_Open();
        QCOMPARE(
            runUntilQuit([] { QTest::mouseClick(Window1::existing()->MyQuit, Qt::LeftButton); }),
            0);
        byQuit = savedIn(f.folder);
    }
    // Nothing was changed in the list, so the catalogue stays as it was;
    // the preferences are written in the program's own form.
    QVERIFY2(byQuit.catalogue == catalogue && byQuit.prefs != prefs,
             "Quit must leave the catalogue and write the preferences in its own form");

    TestDataFolder folder;
    folder.write(QStringLiteral("tavixtopics.txt"), catalogue);
    folder.write(QStringLiteral("tavix.txt"), prefs);
    QString output;
    runProgramUntilSigterm(folder, output);
    if (QTest::currentTestFailed())
        return;

    Saved bySigterm = savedIn(folder);
    // The running program's lock is gone with it; the Quit button wrote none.
    QCOMPARE(bySigterm, byQuit);
}

QTEST_MAIN(tst_QuitSave)
#include "tst_quitsave.moc"
