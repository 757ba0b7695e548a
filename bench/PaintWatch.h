#pragma once

#include "widgets/RowListView.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tavix::bench {

// Notes the first paint of a list's rows after it was made.
class PaintWatch final : public QObject
{
public:
    PaintWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool painted = false;

    // Runs the event loop until that paint is over.
    void wait() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "The list was never painted\n");
                std::abort();
            }
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<RowListView *>(watched->parent()))
            painted = true;
        return false;
    }
};

} // namespace tavix::bench
