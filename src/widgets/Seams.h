#pragma once

#include <QString>
#include <QUrl>

namespace tavix {

// The edges a test cannot drive: modal boxes waiting for a click, the
// keyboard's live state, the screen, the system's browser and mail program.
// The application fills them with Qt; a test installs scripted fakes.

class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // A modal box with the text, one OK button and an empty title.
    virtual void message(const QString &text) = 0;
    // A modal box with OK and Cancel, the caution icon, Cancel the default.
    // True only for OK.
    virtual bool confirm(const QString &text) = 0;
    // A modal box with the text, the caution icon and two buttons: hold, the
    // default and what Escape gives, and proceed. True only for proceed.
    virtual bool choose(const QString &text, const QString &hold, const QString &proceed) = 0;
    // A modal box with the text, the question icon and two buttons: the
    // default one, which Return gives, and the other one, which Escape and
    // closing the box give. True only for the default one.
    virtual bool ask(const QString &text, const QString &defaultButton,
                     const QString &otherButton) = 0;
    virtual void beep() = 0;
};

class KeyboardState
{
public:
    virtual ~KeyboardState() = default;
    // Whether Shift is held down at this moment, not at the last event.
    virtual bool shiftDown() = 0;
};

class ScreenInfo
{
public:
    virtual ~ScreenInfo() = default;
    // The usable height of the main screen, without panels and docks.
    virtual int availableHeight() = 0;
};

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // Hands an address to the system: the browser or the mail program opens it.
    virtual void openUrl(const QUrl &url) = 0;
};

// The seams in use. Each starts as the Qt-backed one; set*() replaces it (the
// caller keeps ownership) and set*(nullptr) goes back to Qt.
namespace seams {
MessageBoxes &messageBoxes();
KeyboardState &keyboard();
ScreenInfo &screen();
UrlOpener &urls();

void setMessageBoxes(MessageBoxes *fake);
void setKeyboard(KeyboardState *fake);
void setScreen(ScreenInfo *fake);
void setUrls(UrlOpener *fake);

// While the system ends the program (a signal, the desktop's logout) nobody
// answers a box, and a box waiting for a click would hold up every save after
// it until the program is killed. Then the Qt-backed boxes write their text
// to the error output instead, and a question gets Cancel.
void setUnattended(bool unattended);
bool isUnattended();
} // namespace seams

} // namespace tavix
