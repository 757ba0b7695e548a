#include "widgets/Seams.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace tavix {

namespace {

// Read at each dialog call, so setUnattended() takes effect from the next box on.
bool s_unattended = false;

class QtMessageBoxes final : public MessageBoxes
{
public:
    void message(const QString &text) override
    {
        if (s_unattended) {
            qWarning().noquote() << text;
            return;
        }
        // Parented to the active window, if any; plain text keeps characters such as '<' in the
        // text shown as typed rather than read as markup.
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    bool confirm(const QString &text) override
    {
        if (s_unattended) {
            qWarning().noquote() << text;
            return false;
        }
        QMessageBox box(QMessageBox::Warning, QString(), text,
                        QMessageBox::Ok | QMessageBox::Cancel, QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        // Cancel is both default and escape button, so Enter or Esc gives false; only a click on
        // Ok returns true.
        box.setDefaultButton(QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    }

    bool choose(const QString &text, const QString &hold, const QString &proceed) override
    {
        if (s_unattended) {
            qWarning().noquote() << text;
            return false;
        }
        QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        QPushButton *holdButton = box.addButton(hold, QMessageBox::RejectRole);
        QPushButton *proceedButton = box.addButton(proceed, QMessageBox::DestructiveRole);
        // Enter and Esc both land on the hold button, so true comes only from a click on the
        // proceed button.
        box.setDefaultButton(holdButton);
        box.setEscapeButton(holdButton);
        box.exec();
        return box.clickedButton() == proceedButton;
    }

    bool ask(const QString &text, const QString &defaultButton, const QString &otherButton) override
    {
        if (s_unattended) {
            qWarning().noquote() << text;
            return false;
        }
        QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        QPushButton *yes = box.addButton(defaultButton, QMessageBox::AcceptRole);
        QPushButton *no = box.addButton(otherButton, QMessageBox::RejectRole);
        // Esc counts as the other button and Enter as the default one, so Enter gives true and Esc
        // gives false.
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }

    void beep() override { QApplication::beep(); }
};

class QtKeyboardState final : public KeyboardState
{
public:
    bool shiftDown() override
    {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    }
};

class QtScreenInfo final : public ScreenInfo
{
public:
    int availableHeight() override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // 0 when Qt reports no primary screen.
        return screen ? screen->availableGeometry().height() : 0;
    }
};

class QtUrlOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }
};

QtMessageBoxes s_qtMessageBoxes;
QtKeyboardState s_qtKeyboard;
QtScreenInfo s_qtScreen;
QtUrlOpener s_qtUrls;

// Each pointer starts at its Qt object, and the setters never store nullptr, so the accessors
// always dereference a live object.
MessageBoxes *s_messageBoxes = &s_qtMessageBoxes;
KeyboardState *s_keyboard = &s_qtKeyboard;
ScreenInfo *s_screen = &s_qtScreen;
UrlOpener *s_urls = &s_qtUrls;

} // namespace

namespace seams {
MessageBoxes &messageBoxes()
{
    return *s_messageBoxes;
}
KeyboardState &keyboard()
{
    return *s_keyboard;
}
ScreenInfo &screen()
{
    return *s_screen;
}
UrlOpener &urls()
{
    return *s_urls;
}

void setMessageBoxes(MessageBoxes *fake)
{
    // For example, setMessageBoxes(nullptr) after a substitute was in place puts the Qt boxes
    // back.
    s_messageBoxes = fake ? fake : &s_qtMessageBoxes;
}
void setKeyboard(KeyboardState *fake)
{
    s_keyboard = fake ? fake : &s_qtKeyboard;
}
void setScreen(ScreenInfo *fake)
{
    s_screen = fake ? fake : &s_qtScreen;
}
void setUrls(UrlOpener *fake)
{
    s_urls = fake ? fake : &s_qtUrls;
}
void setUnattended(bool unattended)
{
    s_unattended = unattended;
}
bool isUnattended()
{
    return s_unattended;
}
} // namespace seams

} // namespace tavix
