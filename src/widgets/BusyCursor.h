#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace tavix {

// The wait cursor while a step that a big Topic makes slow runs (opening,
// sorting, saving), so the user sees that the program is working. Nothing
// for a small Topic, where the step is over before a cursor could show.
class BusyCursor final
{
public:
    // From about this size on, a step can take a tenth of a second.
    static constexpr int ManyRows = 20000;
    static constexpr qint64 ManyBytes = 1024 * 1024;

    explicit BusyCursor(bool busy) : m_busy(busy)
    {
        if (m_busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (m_busy)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_busy;
};

} // namespace tavix
