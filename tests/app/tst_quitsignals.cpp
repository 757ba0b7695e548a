#include "app/QuitSignals.h"
#include "widgets/TavixWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaMethod>
#include <QPointer>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace tavix;

namespace {

class RecordingWindow final : public tavix::TavixWindow
{
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        tavix::TavixWindow::closeEvent(event);
    }
};

// isSignalConnected() is protected; a pointer to it taken through a subclass
// may still be called on the application object.
struct SignalPeek : QObject
{
    using QObject::isSignalConnected;
};

} // namespace

class tst_QuitSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalReachesGuiThread_data();
    void signalReachesGuiThread();
    void onlyFirstRequestQuits();
    void signalClosesEveryWindowAndEndsLoop();
    void logoutIsHeard();
};

void tst_QuitSignals::signalReachesGuiThread_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void tst_QuitSignals::signalReachesGuiThread()
{
    QFETCH(int, signalNumber);
    int calls = 0;
    QThread *thread = nullptr;
    QCOMPARE(QuitSignals::install([&] {
                 ++calls;
                 thread = QThread::currentThread();
             }),
             QString());

    // Sent to the process, so any thread may take it; the callback must still
    // run on the GUI thread.
    QCOMPARE(::kill(::getpid(), signalNumber), 0);
    QTRY_COMPARE(calls, 1);
    QCOMPARE(thread, qApp->thread());
}

// A second signal comes while the first quit is still saving: it must not start
// another round of closing the windows.
void tst_QuitSignals::onlyFirstRequestQuits()
{
    int calls = 0;
    QCOMPARE(QuitSignals::install([&] {
                 ++calls;
                 QCOMPARE(::kill(::getpid(), SIGTERM), 0);
                 QTest::qWait(50);
             }),
             QString());
    QCOMPARE(::kill(::getpid(), SIGINT), 0);
    QTRY_COMPARE(calls, 1);
    QTest::qWait(100);
    QCOMPARE(calls, 1);
}

// Without a callback the signal quits as the Quit command does: hidden windows
// are closed too, so each saves, and the event loop ends with 0.
void tst_QuitSignals::signalClosesEveryWindowAndEndsLoop()
{
    QCOMPARE(QuitSignals::install(), QString());
    auto *shown = new RecordingWindow;
    auto *hidden = new RecordingWindow;
    shown->show();
    hidden->show();
    hidden->hide();

    QEventLoop loop;
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    QTimer::singleShot(0, &loop, [] { ::kill(::getpid(), SIGTERM); });
    QCOMPARE(loop.exec(), 0);
    QCOMPARE(shown->closes, 1);
    QCOMPARE(hidden->closes, 1);
    delete shown;
    delete hidden;
}

void tst_QuitSignals::logoutIsHeard()
{
    QCOMPARE(QuitSignals::install([] {}), QString());
    const auto isConnected = &SignalPeek::isSignalConnected;
    QVERIFY2((qApp->*isConnected)(QMetaMethod::fromSignal(&QGuiApplication::commitDataRequest)),
             "the desktop's request to save at logout must reach the quit");
}

QTEST_MAIN(tst_QuitSignals)
#include "tst_quitsignals.moc"
