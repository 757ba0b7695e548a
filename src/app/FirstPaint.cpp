/*
 * Defers work until the first paint event reaches any widget. afterFirstPaint makes one filter
 * object on the application, which collects works until that paint, then removes itself and runs
 * them in order at a later event-loop turn; works added afterwards are queued the same way.
 */
#include "app/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <vector>

namespace tavix {

namespace {

class FirstPaint final : public QObject
{
public:
    using QObject::QObject;

    void add(std::function<void()> work)
    {
        m_works.push_back(std::move(work));
        // A size above one means a queued run is already pending and will take this work too.
        if (m_painted && m_works.size() == 1)
            runQueued();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_painted = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // Queued, so it runs once the whole window has been painted and flushed.
            runQueued();
        }
        // Returning false lets the paint go on to its widget.
        return false;
    }

private:
    void runQueued()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                std::vector<std::function<void()>> works;
                // Swapping first lets a work call add, which schedules a fresh run instead of
                // growing the vector being walked.
                works.swap(m_works);
                for (const std::function<void()> &work : works)
                    work();
            },
            Qt::QueuedConnection);
    }

    bool m_painted = false;
    std::vector<std::function<void()>> m_works;
};

} // namespace

void afterFirstPaint(std::function<void()> work)
{
    static QPointer<FirstPaint> firstPaint;
    QCoreApplication *app = QCoreApplication::instance();
    // The QPointer turns null if the filter object is deleted, so a new one is made then.
    if (!firstPaint) {
        firstPaint = new FirstPaint(app);
        app->installEventFilter(firstPaint);
    }
    firstPaint->add(std::move(work));
}

} // namespace tavix
