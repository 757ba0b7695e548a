#include "app/StartupProbe.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <unistd.h>

namespace tavix {

namespace {

class StartupProbe final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_painted = true;
            // Queued, so it runs once the whole window has been painted and flushed.
            QMetaObject::invokeMethod(
                this,
                [] {
                    constexpr char Shown[] = "shown\n";
                    [[maybe_unused]] const ssize_t written =
                        ::write(STDOUT_FILENO, Shown, sizeof Shown - 1);
                    ::_exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_painted = false;
};

} // namespace

void installStartupProbe()
{
    if (!qEnvironmentVariableIsSet("TAVIX_STARTUP_PROBE"))
        return;
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new StartupProbe(app));
}

} // namespace tavix
