/*
 * A fixed-size window that shows the build's long version and has one button, which hands the work
 * over to the update window. The window deletes itself on closing (WA_DeleteOnClose), and the
 * update window can close it through selfTest::existing() once the check has reported.
 */
#include "update/selfTest.h"

#include "core/BuildInfo.h"
#include "update/updateWindow.h"
#include "widgets/FixedControls.h"

#include <QLabel>
#include <QPushButton>

namespace tavix {

selfTest::selfTest()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Self Test"));
    makeFixedSizeWindow(this, QSize(212, 102));

    Label1 = addLabel("Label1", QStringLiteral("Version:"), QRect(43, 20, 61, 20), boldSystemFont(),
                      Qt::AlignLeft | Qt::AlignVCenter);
    Label2 = addLabel("Label2", QString(), QRect(100, 20, 71, 20), boldSystemFont(),
                      Qt::AlignRight | Qt::AlignVCenter);
    // The version text is set once, here at construction, from the build information.
    Label2_Open();

    PushButton1 = addButton("PushButton1", QStringLiteral("Check for Updates"),
                            QRect(28, 61, 157, 21), boldSystemFont());
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, &selfTest::PushButton1_Action);
    // As the default button it also answers Return and Enter, so the check starts from the
    // keyboard without clicking.
    pressOnKeys(PushButton1, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
}

void selfTest::Label2_Open()
{
    Label2->setText(QString::fromUtf8(build::LongVersion));
}

void selfTest::PushButton1_Action()
{
    // The update window first: it starts the check, then this window goes.
    updateWindow::instance();
    close();
}

bool showSelfTest()
{
    selfTest *window = selfTest::instance();
    // Showing, raising and activating together bring an already open window to the front rather
    // than only making it visible.
    window->show();
    window->raise();
    window->activateWindow();
    return false;
}

} // namespace tavix
