#pragma once

#include <QWidget>

namespace tavix {

// The Topics window.
class Window1 final : public QWidget
{
    Q_OBJECT

public:
    // The one Topics window, created when none exists.
    static Window1 *instance();

private:
    Window1();
};

} // namespace tavix
