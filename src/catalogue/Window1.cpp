#include "catalogue/Window1.h"

#include <QPointer>

namespace tavix {

namespace {
QPointer<Window1> s_instance;
}

Window1 *Window1::instance()
{
    if (!s_instance)
        s_instance = new Window1;
    return s_instance;
}

Window1::Window1()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Topics Window"));
    resize(600, 280);
}

} // namespace tavix
