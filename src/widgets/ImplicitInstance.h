#pragma once

#include <QPointer>

namespace tavix {

// The one window of a class. instance() returns it, or creates it: the new
// window builds its controls, runs its Event_Open and shows itself before
// instance() returns. Closing a window (WA_DeleteOnClose) destroys it, and
// the next instance() makes a fresh one; hiding keeps it.
//
// A window class W uses it as: class W : ..., public ImplicitInstance<W>, with
// a default constructor and a void Event_Open() (called after construction).
template <typename W> class ImplicitInstance
{
public:
    static W *instance()
    {
        if (!existing()) {
            W *window = new W;
            s_window = window;
            window->Event_Open();
            if (s_window && !s_window->isVisible())
                s_window->show();
        }
        return s_window;
    }

    // The window when one exists, without creating it.
    static W *existing() { return s_window && !s_window->isClosed() ? s_window.data() : nullptr; }

private:
    static inline QPointer<W> s_window;
};

} // namespace tavix
