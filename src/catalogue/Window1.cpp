#include "catalogue/Window1.h"

namespace tavix {

Window1::Window1()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Topics Window"));
    setContentSize(QSize(600, 280));
}

void Window1::Event_Open() {}

} // namespace tavix
