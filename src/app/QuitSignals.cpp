#include "app/QuitSignals.h"

#include "catalogue/Window1.h"
#include "records/Window2.h"
#include "records/Window2Prefs.h"
#include "widgets/FileErrors.h"
#include "widgets/Quit.h"
#include "widgets/Seams.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tavix {

namespace {

constexpr int QuitOnSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written only before the handlers are installed, read by them.
int g_wakeFds[2] = {-1, -1};

std::function<void()> g_onQuit;
bool g_quitRequested = false;

// Runs inside the signal: only async-signal-safe calls, errno kept.
extern "C" void onQuitSignal(int signalNumber)
{
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    // The pipe does not block: when it is full a quit is pending anyway.
    [[maybe_unused]] const ssize_t written = ::write(g_wakeFds[1], &byte, 1);
    errno = savedErrno;
}

void requestQuit()
{
    if (g_quitRequested)
        return;
    g_quitRequested = true;
    seams::setUnattended(true);
    if (g_onQuit)
        g_onQuit();
    else
        quitApplication();
}

// Saves what the windows hold (the catalogue, the open Topic's rows) and the
// preferences, closing nothing: the desktop asks for this before the session
// ends, and may only be taking a checkpoint.
void saveEverything()
{
    const OneReportPerFile oneReportPerFile;
    Window1 *topics = Window1::existing();
    Window2 *topic = Window2::existing();
    if (topics)
        topics->SaveTavixTopics();
    if (topic)
        topic->SaveTavix();
    // Before either window has opened, the stored geometry has not been read.
    if (topics || topic)
        savePrefs();
}

void saveForSession()
{
    // Nobody may be there to answer a box: a failure goes to the error output.
    seams::setUnattended(true);
    saveEverything();
    seams::setUnattended(g_quitRequested);
}

void drainWakePipe()
{
    char buffer[64];
    while (::read(g_wakeFds[0], buffer, sizeof buffer) > 0) {
    }
}

QString errorText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1StringView(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

[[nodiscard]] QString installOnce()
{
    if (::pipe2(g_wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return errorText("pipe2");

    auto *notifier =
        new QSocketNotifier(g_wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        drainWakePipe();
        requestQuit();
    });

    // The desktop asks a program to save before the session ends, but may
    // only be taking a checkpoint, and the user may still cancel the logout:
    // everything is saved and the program runs on. It ends when the session
    // does, by a signal or by Qt ending the event loop.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, notifier,
                         [](QSessionManager &) { saveForSession(); });
    }
    // When the session ends Qt closes the visible windows and ends the event
    // loop; the hidden ones close, and save, here.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, notifier, [] {
        seams::setUnattended(true);
        closeEveryWindow();
    });

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : QuitOnSignals) {
        if (::sigaction(signalNumber, &action, nullptr) != 0)
            return errorText("sigaction");
    }
    return {};
}

} // namespace

QString QuitSignals::install(std::function<void()> onQuit)
{
    Q_ASSERT(QCoreApplication::instance());
    g_onQuit = std::move(onQuit);
    g_quitRequested = false;
    seams::setUnattended(false);
    static const QString installError = installOnce();
    return installError;
}

} // namespace tavix
