#pragma once

#include "widgets/ImplicitInstance.h"
#include "widgets/TavixWindow.h"

class QLabel;
class QPushButton;

namespace tavix {

// Shows the running version and starts the update check.
class selfTest final : public TavixWindow, public ImplicitInstance<selfTest>
{
    Q_OBJECT

public:
    selfTest();
    void Event_Open() {}

    void Label2_Open();
    void PushButton1_Action();

private:
    QLabel *Label1;
    QLabel *Label2;
    QPushButton *PushButton1;
};

// The "Check Now" command: shows the one self-test window, bringing it to the
// front when it is already open. False: the command goes on to the framework.
bool showSelfTest();

} // namespace tavix
