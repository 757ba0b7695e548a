/*
 * Builds the fixed-size About box with its labels and two buttons, and places it twenty pixels
 * below and to the right of a window whose stored place is in prefModule. Event_Open,
 * cascadeFromTopicsWindow and showAboutBox all end in cascade, which instead lifts the box when it
 * would run past the screen's bottom. s_topicsWindowPosition holds the Topics window's current
 * place; showAboutBox sets it only while it calls instance() and clears it straight after.
 */
#include "info/AboutBox.h"

#include "core/BuildInfo.h"
#include "prefs/prefModule.h"
#include "widgets/FixedControls.h"
#include "widgets/Seams.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace tavix {

AboutBox::AboutBox()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About..."));
    makeFixedSizeWindow(this, QSize(264, 258));

    Label1 = addLabel("Label1", QStringLiteral("Tavix"), QRect(20, 20, 224, 45),
                      arialFont(30, true), Qt::AlignCenter);
    Label3 = addLabel("Label3", QStringLiteral("Version:"), QRect(82, 60, 56, 20),
                      arialFont(12, true), Qt::AlignLeft | Qt::AlignVCenter);
    Label4 = addLabel("Label4", QString(), QRect(121, 60, 61, 20), arialFont(12, true),
                      Qt::AlignRight | Qt::AlignVCenter);
    Label4_Open();
    Label2 =
        addLabel("Label2",
                 QStringLiteral("Developed by\nMarta Lindqvist\n\nSr. Beta Tester\nOren Halvorsen"),
                 QRect(80, 86, 104, 87), QApplication::font(), Qt::AlignHCenter | Qt::AlignTop);

    PushButton1 = addButton("PushButton1", QStringLiteral("Email Author"), QRect(72, 180, 120, 21),
                            boldSystemFont());
    connect(PushButton1, &QPushButton::clicked, this, &AboutBox::PushButton1_Action);
    PushButton2 = addButton("PushButton2", QStringLiteral("Visit Web Site"),
                            QRect(72, 217, 120, 21), boldSystemFont());
    connect(PushButton2, &QPushButton::clicked, this, &AboutBox::PushButton2_Action);
    closeOnEscape();

    // The box's default place, centred on the main screen's usable area. Given
    // here because a box that has to be lifted is given its top alone: without
    // it, its left edge would be the screen's.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), geometry().size());
        place.moveCenter(screen->availableGeometry().center());
        setGeometry(place);
    }
}

void AboutBox::Event_Open()
{
    using namespace prefModule;
    // When the second window's stored top lies above the first's, the box follows the Topics
    // window, at the place set through setTopicsWindowPosition or else at Window1's stored place;
    // otherwise it follows Window2's stored place.
    if (Window2Top < Window1Top) {
        const QPoint topics = s_topicsWindowPosition.value_or(QPoint(Window1Left, Window1Top));
        cascadeFromTopicsWindow(topics.y(), topics.x());
    } else {
        cascade(Window2Top, Window2Top, Window2Left);
    }
}

void AboutBox::setTopicsWindowPosition(std::optional<QPoint> position)
{
    s_topicsWindowPosition = position;
}

void AboutBox::cascadeFromTopicsWindow(int top, int left)
{
    // The stored top decides whether the box fits; the window as it stands now
    // gives the place.
    cascade(prefModule::Window1Top, top, left);
}

void AboutBox::cascade(int referenceTop, int top, int left)
{
    const int available = seams::screen().availableHeight();
    const int height = wholeHeight();
    // With 1000 available, a height of 300 and referenceTop 750, 1000 < 1050, so the top becomes
    // 680 and the left stays where the constructor centred it.
    if (available < height + referenceTop) {
        setTop(available - height - 20);
        return;
    }
    setTop(top + 20);
    setLeft(left + 20);
}

void AboutBox::Label4_Open()
{
    Label4->setText(QString::fromUtf8(build::LongVersion));
}

void AboutBox::PushButton1_Action()
{
    seams::urls().openUrl(QUrl(QStringLiteral("mailto:") + QString::fromUtf8(build::AuthorEmail)));
}

void AboutBox::PushButton2_Action()
{
    seams::urls().openUrl(QUrl(QString::fromUtf8(build::WebSite)));
}

bool showAboutBox(int topicsTop, int topicsLeft)
{
    AboutBox::setTopicsWindowPosition(QPoint(topicsLeft, topicsTop));
    AboutBox *box = AboutBox::instance();
    AboutBox::setTopicsWindowPosition(std::nullopt);
    // Places the box from the position passed in, with Window1's stored top deciding whether it
    // fits.
    box->cascadeFromTopicsWindow(topicsTop, topicsLeft);
    box->show();
    box->raise();
    box->activateWindow();
    return true;
}

} // namespace tavix
