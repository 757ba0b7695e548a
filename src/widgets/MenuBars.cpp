#include "widgets/MenuBars.h"

#include "widgets/Quit.h"
#include "widgets/TavixWindow.h"

#include <QApplication>
#include <QHash>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

namespace tavix {

namespace {

// A window's registrations; a child of the window, so they die with it.
class MenuHandlers final : public QObject
{
    Q_OBJECT

public:
    explicit MenuHandlers(QWidget *window) : QObject(window) {}

    QHash<QString, std::function<bool()>> commands;
    std::function<void()> enableMenuItems;
};

MenuHandlers *handlersOf(QWidget *window)
{
    return window ? window->findChild<MenuHandlers *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

MenuHandlers *ensureHandlers(QWidget *window)
{
    MenuHandlers *handlers = handlersOf(window);
    return handlers ? handlers : new MenuHandlers(window);
}

// Deletes the selection only, like the Delete menu command everywhere else:
// QLineEdit::del() would take the next character when nothing is selected.
void deleteSelection(QLineEdit *edit)
{
    if (edit->hasSelectedText())
        edit->del();
}

template <typename Edit> void deleteSelection(Edit *edit)
{
    QTextCursor cursor = edit->textCursor();
    if (cursor.hasSelection()) {
        cursor.removeSelectedText();
        edit->setTextCursor(cursor);
    }
}

// QLineEdit, QTextEdit and QPlainTextEdit share these members.
template <typename Edit> bool editText(Edit *edit, const QString &name)
{
    const bool writable = !edit->isReadOnly();
    if (name == MenuItem::EditUndo) {
        if (writable)
            edit->undo();
    } else if (name == MenuItem::EditCut) {
        if (writable)
            edit->cut();
    } else if (name == MenuItem::EditCopy) {
        edit->copy();
    } else if (name == MenuItem::EditPaste) {
        if (writable)
            edit->paste();
    } else if (name == MenuItem::EditClear) {
        if (writable)
            deleteSelection(edit);
    } else if (name == MenuItem::EditSelectAll) {
        edit->selectAll();
    } else {
        return false;
    }
    return true;
}

// The Edit commands on the window's focused text control, as Qt edits it.
bool standardEdit(QWidget *window, const QString &name)
{
    QWidget *focus = window->focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return editText(line, name);
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return editText(text, name);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return editText(plain, name);
    return false;
}

QMenuBar *menuBarOf(QWidget *window)
{
    return window ? window->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QAction *findItem(const QList<QAction *> &topLevel, const QString &name)
{
    for (QAction *top : topLevel) {
        if (top->objectName() == name)
            return top;
        if (const QMenu *menu = top->menu()) {
            const QList<QAction *> entries = menu->actions();
            for (QAction *entry : entries) {
                if (entry->objectName() == name)
                    return entry;
            }
        }
    }
    return nullptr;
}

// The window whose menu bar opened the menu now showing. The menus are shared,
// so the menu itself cannot tell; and the window need not be the active one
// (a click into a bar does not always activate its window first).
QPointer<QWidget> s_openedIn;

QWidget *windowOpening(const QMenu *menu)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        const auto *window = qobject_cast<const QMainWindow *>(widget);
        const auto *bar = window ? qobject_cast<const QMenuBar *>(window->menuWidget()) : nullptr;
        if (bar && bar->activeAction() == menu->menuAction())
            return widget;
    }
    return QApplication::activeWindow();
}

// The window an item was chosen in: the one whose bar opened its menu, or for
// a shortcut the active window. Null when that window does not show the item.
QWidget *choosingWindow(const QAction *item)
{
    QWidget *window = s_openedIn ? s_openedIn.data() : QApplication::activeWindow();
    return menuItem(window, item->objectName()) == item ? window : nullptr;
}

// The bar lives until the application object goes: its menus are widgets.
template <typename Bar, typename Make> Bar *sharedBar(Make make)
{
    static Bar *bar = nullptr;
    if (!bar) {
        bar = make();
        qAddPostRoutine([] {
            delete bar;
            bar = nullptr;
        });
    }
    return bar;
}

} // namespace

MenuBar::MenuBar() = default;

MenuBar::~MenuBar()
{
    qDeleteAll(m_menus);
}

void MenuBar::attachTo(TavixWindow *window) const
{
    auto *bar = new QMenuBar(window);
    for (QMenu *menu : m_menus)
        bar->addMenu(menu);
    window->setMenuBar(bar);
}

int MenuBar::heightInWindow() const
{
    // In a window of its own, never shown: a bar without one would stand for
    // the whole application's menus where the desktop has a global menu bar.
    QWidget window;
    auto *bar = new QMenuBar(&window);
    for (QMenu *menu : m_menus)
        bar->addMenu(menu);
    return bar->isNativeMenuBar() ? 0 : bar->sizeHint().height();
}

QAction *MenuBar::item(const QString &name) const
{
    QList<QAction *> topLevel;
    for (const QMenu *menu : m_menus)
        topLevel.append(menu->menuAction());
    return findItem(topLevel, name);
}

QMenu *MenuBar::addMenu(const QString &name, const QString &caption)
{
    // No parent: the menu outlives the windows that show it.
    auto *menu = new QMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menu->menuAction()->setMenuRole(QAction::NoRole);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        s_openedIn = windowOpening(menu);
        aboutToShow(menu);
    });
    // The chosen item fires after its menu has hidden, in the same call.
    connect(menu, &QMenu::aboutToHide, this,
            [] { QTimer::singleShot(0, qApp, [] { s_openedIn = nullptr; }); });
    m_menus.append(menu);
    return menu;
}

QAction *MenuBar::addItem(QMenu *menu, const QString &name, const QString &caption,
                          const QString &shortcut, QAction::MenuRole role)
{
    auto *item = new QAction(caption, menu);
    item->setObjectName(name);
    // Without an explicit role macOS would move items by their captions.
    item->setMenuRole(role);
    if (!shortcut.isEmpty())
        item->setShortcut(QKeySequence(shortcut));
    connect(item, &QAction::triggered, this, [this, item] { chosen(item); });
    menu->addAction(item);
    return item;
}

void MenuBar::addSeparator(QMenu *menu, const QString &name)
{
    QAction *separator = menu->addSeparator();
    separator->setObjectName(name);
}

void MenuBar::addEditMenu()
{
    QMenu *edit = addMenu(MenuItem::EditMenu, QStringLiteral("&Edit"));
    addItem(edit, MenuItem::EditUndo, QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"));
    addSeparator(edit, MenuItem::UntitledMenu1);
    addItem(edit, MenuItem::EditCut, QStringLiteral("Cu&t"), QStringLiteral("Ctrl+X"));
    addItem(edit, MenuItem::EditCopy, QStringLiteral("&Copy"), QStringLiteral("Ctrl+C"));
    addItem(edit, MenuItem::EditPaste, QStringLiteral("&Paste"), QStringLiteral("Ctrl+V"));
    addItem(edit, MenuItem::EditClear, QStringLiteral("&Delete"));
    addSeparator(edit, MenuItem::UntitledMenu0);
    addItem(edit, MenuItem::EditSelectAll, QStringLiteral("Select &All"), QStringLiteral("Ctrl+A"));
}

void MenuBar::chosen(QAction *item) const
{
    if (QWidget *window = choosingWindow(item))
        dispatchMenuCommand(window, item->objectName());
}

void MenuBar::aboutToShow(QMenu *menu) const
{
    QWidget *window = choosingWindow(menu->menuAction());
    if (const MenuHandlers *handlers = handlersOf(window); handlers && handlers->enableMenuItems)
        handlers->enableMenuItems();
}

MenuBar1::MenuBar1()
{
    QMenu *file = addMenu(MenuItem::FileMenu, QStringLiteral("&File"));
    addItem(file, MenuItem::FilePrintHelp, QStringLiteral("Print Help"), QStringLiteral("Ctrl+P"));
    addItem(file, MenuItem::FilePrintInformation, QStringLiteral("Print Information"));
    addSeparator(file, MenuItem::UntitledSeparator);
    addItem(file, MenuItem::FileQuit, QStringLiteral("&Quit"), QStringLiteral("Ctrl+Q"),
            QAction::QuitRole);

    addEditMenu();

    QMenu *update = addMenu(MenuItem::CheckforUpdateMenu, QStringLiteral("Check for Update"));
    addItem(update, MenuItem::CheckforUpdateCheckNow, QStringLiteral("Check Now"));

    QMenu *help = addMenu(MenuItem::HelpMenu, QStringLiteral("Help "));
    addItem(help, MenuItem::HelpShowHelp, QStringLiteral("Show Help"));
    addItem(help, MenuItem::HelpAboutBox, QStringLiteral("About..."), QString(),
            QAction::AboutRole);
}

MenuBar1 *MenuBar1::instance()
{
    return sharedBar<MenuBar1>([] { return new MenuBar1; });
}

MenuBar2::MenuBar2()
{
    QMenu *file = addMenu(MenuItem::FileMenu, QStringLiteral("&File"));
    addItem(file, MenuItem::FilePrintHelp, QStringLiteral("Print Help"), QStringLiteral("Ctrl+P"));

    addEditMenu();
}

MenuBar2 *MenuBar2::instance()
{
    return sharedBar<MenuBar2>([] { return new MenuBar2; });
}

MenuBar3::MenuBar3()
{
    QMenu *file = addMenu(MenuItem::FileMenu, QStringLiteral("File"));
    addItem(file, MenuItem::FilePrintInformation, QStringLiteral("Print Information"));

    addEditMenu();

    QMenu *help = addMenu(MenuItem::HelpMenu, QStringLiteral("Help "));
    addItem(help, MenuItem::HelpShowHelp, QStringLiteral("Show Help"));
}

MenuBar3 *MenuBar3::instance()
{
    return sharedBar<MenuBar3>([] { return new MenuBar3; });
}

void registerMenuHandler(QWidget *window, const QString &name, std::function<bool()> handler)
{
    ensureHandlers(window)->commands.insert(name, std::move(handler));
}

void registerEnableMenuItems(QWidget *window, std::function<void()> handler)
{
    ensureHandlers(window)->enableMenuItems = std::move(handler);
}

bool dispatchMenuCommand(QWidget *window, const QString &name)
{
    if (!window)
        return false;
    if (const MenuHandlers *handlers = handlersOf(window)) {
        const auto handler = handlers->commands.constFind(name);
        // Copied: the handler may close the window and so delete its registrations.
        if (handler != handlers->commands.cend() && std::function<bool()>(*handler)())
            return true;
    }
    if (name == MenuItem::FileQuit) {
        quitApplication();
        return true;
    }
    return standardEdit(window, name);
}

void addCommandKey(QWidget *window, const QKeySequence &keys, const QString &name)
{
    auto *key = new QShortcut(keys, window);
    QObject::connect(key, &QShortcut::activated, window,
                     [window, name] { dispatchMenuCommand(window, name); });
}

QAction *menuItem(QWidget *window, const QString &name)
{
    const QMenuBar *bar = menuBarOf(window);
    return bar ? findItem(bar->actions(), name) : nullptr;
}

} // namespace tavix

#include "MenuBars.moc"
