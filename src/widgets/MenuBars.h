#pragma once

#include <QAction>
#include <QKeySequence>
#include <QLatin1StringView>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace tavix {

// The names of the menu items, top-level menus and separators included: each
// item's objectName and the key its handlers are registered under. Code names
// items through these, so that a misspelt name does not compile.
namespace MenuItem {
inline constexpr QLatin1StringView FileMenu{"FileMenu"};
inline constexpr QLatin1StringView FilePrintHelp{"FilePrintHelp"};
inline constexpr QLatin1StringView FilePrintInformation{"FilePrintInformation"};
inline constexpr QLatin1StringView UntitledSeparator{"UntitledSeparator"};
inline constexpr QLatin1StringView FileQuit{"FileQuit"};
inline constexpr QLatin1StringView EditMenu{"EditMenu"};
inline constexpr QLatin1StringView EditUndo{"EditUndo"};
inline constexpr QLatin1StringView UntitledMenu1{"UntitledMenu1"};
inline constexpr QLatin1StringView EditCut{"EditCut"};
inline constexpr QLatin1StringView EditCopy{"EditCopy"};
inline constexpr QLatin1StringView EditPaste{"EditPaste"};
inline constexpr QLatin1StringView EditClear{"EditClear"};
inline constexpr QLatin1StringView UntitledMenu0{"UntitledMenu0"};
inline constexpr QLatin1StringView EditSelectAll{"EditSelectAll"};
inline constexpr QLatin1StringView CheckforUpdateMenu{"CheckforUpdateMenu"};
inline constexpr QLatin1StringView CheckforUpdateCheckNow{"CheckforUpdateCheckNow"};
inline constexpr QLatin1StringView HelpMenu{"HelpMenu"};
inline constexpr QLatin1StringView HelpShowHelp{"HelpShowHelp"};
inline constexpr QLatin1StringView HelpAboutBox{"HelpAboutBox"};
} // namespace MenuItem

class TavixWindow;

// One of the program's menu bars: a fixed set of menus and items, built once
// and shared by every window that shows the bar. A QMenuBar belongs to a
// single window, so each window gets a bar of its own that holds these same
// menus; an item chosen there runs the handler that the window in which it
// was chosen registered under the item's name.
class MenuBar : public QObject
{
    Q_OBJECT

public:
    ~MenuBar() override;

    // Gives the window its own QMenuBar holding this bar's menus. Call it
    // before the window sizes itself: the bar takes room above the content.
    void attachTo(TavixWindow *window) const;

    // The height the bar takes at the top of a window that shows it, for
    // placing a window before it exists; 0 when the desktop shows the menus
    // in a bar of its own.
    int heightInWindow() const;

    // The item with the name (a top-level menu's menuAction included), or nullptr.
    QAction *item(const QString &name) const;

    const QList<QMenu *> &menus() const { return m_menus; }

protected:
    MenuBar();

    QMenu *addMenu(const QString &name, const QString &caption);
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption,
                     const QString &shortcut = {}, QAction::MenuRole role = QAction::NoRole);
    void addSeparator(QMenu *menu, const QString &name);
    // The Edit menu, the same in every bar.
    void addEditMenu();

private:
    void chosen(QAction *item) const;
    void aboutToShow(QMenu *menu) const;

    QList<QMenu *> m_menus;
};

// The Topics window's bar.
class MenuBar1 final : public MenuBar
{
    Q_OBJECT

public:
    static MenuBar1 *instance();

private:
    MenuBar1();
};

// The Help window's bar.
class MenuBar2 final : public MenuBar
{
    Q_OBJECT

public:
    static MenuBar2 *instance();

private:
    MenuBar2();
};

// The Specific Topic window's bar.
class MenuBar3 final : public MenuBar
{
    Q_OBJECT

public:
    static MenuBar3 *instance();

private:
    MenuBar3();
};

// The window's handler for the item with the name; it returns true when it
// handled the command. Registering a name again replaces its handler. The
// registrations go away with the window.
void registerMenuHandler(QWidget *window, const QString &name, std::function<bool()> handler);

// The window's Event_EnableMenuItems, run each time one of its menus is about
// to be shown.
void registerEnableMenuItems(QWidget *window, std::function<void()> handler);

// Runs the command of the item with the name as if it had been chosen in the
// window: the window's own handler first; when it has none, or its handler
// returns false, the standard Edit commands act on the window's focused text
// control and FileQuit quits. Returns whether anything handled the command.
bool dispatchMenuCommand(QWidget *window, const QString &name);

// A key that runs the command of the item with the name in the window, as
// dispatchMenuCommand() does, without the item showing the key in its menu.
void addCommandKey(QWidget *window, const QKeySequence &keys, const QString &name);

// The item with the name in the window's menu bar, or nullptr.
QAction *menuItem(QWidget *window, const QString &name);

} // namespace tavix
