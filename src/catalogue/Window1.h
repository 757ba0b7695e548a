#pragma once

#include "app/ImplicitInstance.h"
#include "app/TavixWindow.h"

namespace tavix {

// The Topics window.
class Window1 final : public TavixWindow, public ImplicitInstance<Window1>
{
    Q_OBJECT

public:
    Window1();
    void Event_Open();
};

} // namespace tavix
