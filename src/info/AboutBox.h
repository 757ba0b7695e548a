#pragma once

#include "widgets/ImplicitInstance.h"
#include "widgets/TavixWindow.h"

#include <QPoint>

#include <optional>

class QLabel;
class QPushButton;

namespace tavix {

// The product name, the running version, the credits, and ways to reach the
// author and the publisher's web site.
class AboutBox final : public TavixWindow, public ImplicitInstance<AboutBox>
{
    Q_OBJECT

public:
    AboutBox();
    // Places the box beside the Topics window when the Specific Topic window's
    // stored top is above the Topics window's, else beside the Specific Topic
    // window's stored place.
    void Event_Open();

    void Label4_Open();
    void PushButton1_Action();
    void PushButton2_Action();

    // Where the Topics window stands (its left and top) while a box is made:
    // Event_Open places the box beside it. Without one, the Topics window's
    // stored place stands in.
    static void setTopicsWindowPosition(std::optional<QPoint> position);

    // Puts the box 20 points below and right of the Topics window standing at
    // top and left, or lifts it to end 20 points above the bottom of the
    // usable screen when it would not fit below the Topics window's stored top.
    void cascadeFromTopicsWindow(int top, int left);

private:
    // Top at top + 20 and left at left + 20, unless the box, put at the
    // reference top, would reach below the usable screen: then it is lifted to
    // end 20 points above the bottom and keeps its left.
    void cascade(int referenceTop, int top, int left);

    QLabel *Label1;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label2;
    QPushButton *PushButton1;
    QPushButton *PushButton2;

    static inline std::optional<QPoint> s_topicsWindowPosition;
};

// The "About..." command of the Topics window standing at top and left: opens
// the About box beside it and brings it to the front. True: the command is
// handled.
bool showAboutBox(int topicsTop, int topicsLeft);

} // namespace tavix
