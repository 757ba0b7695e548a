/*
 * Tests the three shared menu bars. It attaches each bar singleton to windows, renders the bar as
 * one text line per item and compares those lines, then checks where a command goes. A command
 * chosen by trigger, mouse click, shortcut or direct dispatch must reach the handler registered on
 * the right window, or fall back to standard editing in the focused text control. TestWindow
 * attaches a bar, adds a line edit and appends "label: name" to a shared list whenever one of its
 * handlers runs. TextControl lets one data-driven test drive QLineEdit, QTextEdit and
 * QPlainTextEdit the same way. init and cleanup give every test function a fresh TestDataFolder.
 */
#include "widgets/MenuBars.h"
#include "widgets/TavixWindow.h"

#include "TestDataFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace tavix;

namespace {

// One line per item as the user meets it: top-level menus flush left, their
// entries indented; name, caption, shortcut and kind.
QStringList describe(const QMenuBar *bar)
{
    // Separators are tested before the role, so they always read "separator". NoRole splits into
    // "menu" when the action owns a submenu and "item" otherwise. Any other role prints as its
    // number, so an unexpected role shows up in a failed comparison.
    const auto kind = [](const QAction *item) -> QString {
        if (item->isSeparator())
            return "separator";
        switch (item->menuRole()) {
        case QAction::QuitRole:
            return "quit";
        case QAction::AboutRole:
            return "about";
        case QAction::NoRole:
            return item->menu() ? "menu" : "item";
        default:
            return "role " + QString::number(item->menuRole());
        }
    };
    // PortableText keeps shortcuts such as "Ctrl+Q" the same on every platform. An empty shortcut
    // leaves two blanks between the bars, as in "EditMenu | &Edit |  | menu", and the quit entry
    // reads "  FileQuit | &Quit | Ctrl+Q | quit".
    const auto line = [&](const QAction *item, const QString &indent) {
        return indent + item->objectName() + " | " + (item->isSeparator() ? "-" : item->text()) +
               " | " + item->shortcut().toString(QKeySequence::PortableText) + " | " + kind(item);
    };
    QStringList lines;
    // Only two levels are listed: the top-level actions and the entries of their menus. Entries of
    // deeper submenus would not appear.
    for (const QAction *top : bar->actions()) {
        lines << line(top, "");
        if (const QMenu *menu = top->menu()) {
            for (const QAction *entry : menu->actions())
                lines << line(entry, "  ");
        }
    }
    return lines;
}

// The edit rows are expected unchanged in every bar. Delete has no shortcut, and the two
// separators are named UntitledMenu1 and UntitledMenu0 in that order.
const QStringList EditMenu{
    "EditMenu | &Edit |  | menu",
    "  EditUndo | &Undo | Ctrl+Z | item",
    "  UntitledMenu1 | - |  | separator",
    "  EditCut | Cu&t | Ctrl+X | item",
    "  EditCopy | &Copy | Ctrl+C | item",
    "  EditPaste | &Paste | Ctrl+V | item",
    "  EditClear | &Delete |  | item",
    "  UntitledMenu0 | - |  | separator",
    "  EditSelectAll | Select &All | Ctrl+A | item",
};

QMenuBar *barOf(TavixWindow &window)
{
    // qobject_cast yields null when the window's menu widget is not a QMenuBar.
    return qobject_cast<QMenuBar *>(window.menuWidget());
}

// A window with a bar, a line edit and a record of the commands it handled.
struct TestWindow
{
    // The window member is built before this body runs, so the bar can be attached at once. The
    // 300x120 content leaves room for the 200x22 field at (10, 10).
    explicit TestWindow(MenuBar *bar, const QString &label) : label(label)
    {
        bar->attachTo(&window);
        window.setContentSize(QSize(300, 120));
        edit = new QLineEdit(window.content());
        edit->setGeometry(10, 10, 200, 22);
    }

    void handle(const QString &name, QStringList *calls, bool result = true)
    {
        // The lambda captures this and the calls pointer, so both the TestWindow and the list must
        // outlive any dispatch. Returning false lets a test see a handler that declines a command.
        registerMenuHandler(&window, name, [this, name, calls, result] {
            calls->append(label + ": " + name);
            return result;
        });
    }

    bool activate()
    {
        window.show();
        window.activateWindow();
        // Tests wrap this in QVERIFY because routing of triggers and shortcuts depends on which
        // window is active.
        return QTest::qWaitForWindowActive(&window);
    }

    TavixWindow window;
    QLineEdit *edit = nullptr;
    QString label;
};

// A text control holding "hello world" with a selection, and how to read it back.
struct TextControl
{
    // The widget belongs to the window's content; the two readers capture it as a raw pointer.
    QWidget *widget = nullptr;
    std::function<QString()> text;
    std::function<QString()> selection;
};

TextControl lineControl(QLineEdit *line, int from, int to)
{
    line->setText("hello world");
    // setSelection takes a start and a length. For the row from 11 to 6 the length is -5, which
    // selects "world" backwards and leaves the cursor at 6.
    line->setSelection(from, to - from);
    return {line, [line] { return line->text(); }, [line] { return line->selectedText(); }};
}

// The anchor goes to from and the position to to, so from 11 to 6 also gives a backwards selection
// of "world". The template serves any control with setPlainText, textCursor and toPlainText.
template <typename Area> TextControl areaControl(Area *area, int from, int to)
{
    area->setPlainText("hello world");
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
    return {area, [area] { return area->toPlainText(); },
            [area] { return area->textCursor().selectedText(); }};
}

} // namespace

// QTest runs the private slots in declaration order and calls init and cleanup around each test
// function, so the quit test runs last.
class tst_MenuBars : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_folder = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_folder.reset(); }

    void itemsOfEachBar_data();
    void itemsOfEachBar();
    void barsAreSharedBetweenWindows();
    void chosenItemReachesTheWindowItWasChosenIn();
    void mouseChoiceReachesItsWindow_data();
    void mouseChoiceReachesItsWindow();
    void shortcutReachesTheWindowItIsPressedIn();
    void unregisteredNameDoesNothing();
    void ownHandlerComesBeforeStandardEditing();
    void editItemsActOnFocusedText_data();
    void editItemsActOnFocusedText();
    void editShortcutItemActsOnFocusedText();
    void enablingEventReachesTheShowingWindow();
    void quitClosesWindowsAndEndsTheLoop();

private:
    std::unique_ptr<TestDataFolder> m_folder;
};

// Each row names a bar by number and lists its expected lines, with EditMenu spliced into the
// middle.
void tst_MenuBars::itemsOfEachBar_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<QStringList>("expected");

    // Only MenuBar1 has the quit and about roles and the Check for Update menu. Its 5 File lines,
    // 9 Edit lines and 5 remaining lines make 19.
    QTest::newRow("MenuBar1") << 1
                              << (QStringList{
                                      "FileMenu | &File |  | menu",
                                      "  FilePrintHelp | Print Help | Ctrl+P | item",
                                      "  FilePrintInformation | Print Information |  | item",
                                      "  UntitledSeparator | - |  | separator",
                                      "  FileQuit | &Quit | Ctrl+Q | quit",
                                  } +
                                  EditMenu +
                                  QStringList{
                                      "CheckforUpdateMenu | Check for Update |  | menu",
                                      "  CheckforUpdateCheckNow | Check Now |  | item",
                                      "HelpMenu | Help  |  | menu",
                                      "  HelpShowHelp | Show Help |  | item",
                                      "  HelpAboutBox | About... |  | about",
                                  });
    QTest::newRow("MenuBar2") << 2
                              << (QStringList{
                                      "FileMenu | &File |  | menu",
                                      "  FilePrintHelp | Print Help | Ctrl+P | item",
                                  } +
                                  EditMenu);
    // MenuBar3's File caption has no ampersand mnemonic.
    QTest::newRow("MenuBar3") << 3
                              << (QStringList{
                                      "FileMenu | File |  | menu",
                                      "  FilePrintInformation | Print Information |  | item",
                                  } +
                                  EditMenu +
                                  QStringList{
                                      "HelpMenu | Help  |  | menu",
                                      "  HelpShowHelp | Show Help |  | item",
                                  });
}

void tst_MenuBars::itemsOfEachBar()
{
    QFETCH(int, bar);
    QFETCH(QStringList, expected);

    // Rows number the bars from 1, so row "MenuBar2" with bar 2 picks bars[1].
    MenuBar *const bars[] = {MenuBar1::instance(), MenuBar2::instance(), MenuBar3::instance()};
    TavixWindow window;
    bars[bar - 1]->attachTo(&window);
    const QStringList actual = describe(barOf(window));
    // QVERIFY2 prints the whole bar as it reads when the lists differ.
    QVERIFY2(actual == expected, qPrintable("the bar reads:\n" + actual.join('\n')));

    // The help menu's caption keeps its trailing blank; every item is found by
    // its name in the window that shows the bar, as the very item of the bar.
    for (const QString &line : expected) {
        // The name is the first field. "  EditCut | Cu&t | Ctrl+X | item" gives "EditCut", and
        // separators are looked up by name too.
        const QString name = line.trimmed().section(" | ", 0, 0);
        QAction *item = menuItem(&window, name);
        QVERIFY2(item, qPrintable(name + " not found in the window"));
        // The window must return the very action the bar holds, not an equal copy.
        QCOMPARE(item, bars[bar - 1]->item(name));
        QVERIFY2(item->isEnabled(), qPrintable(name + " is disabled"));
    }
    QCOMPARE(menuItem(&window, "NoSuchItem"), nullptr);
}

// The bars are singletons: each window gets its own QMenuBar widget, but all of them share the
// bar's actions.
void tst_MenuBars::barsAreSharedBetweenWindows()
{
    QCOMPARE(MenuBar1::instance(), MenuBar1::instance());

    auto first = std::make_unique<TavixWindow>();
    TavixWindow second;
    TavixWindow specific;
    MenuBar1::instance()->attachTo(first.get());
    MenuBar1::instance()->attachTo(&second);
    MenuBar3::instance()->attachTo(&specific);

    QVERIFY(barOf(*first) != barOf(second));
    QAction *printHelp = menuItem(first.get(), "FilePrintHelp");
    QVERIFY(printHelp);
    QCOMPARE(menuItem(&second, "FilePrintHelp"), printHelp);
    // Different bars keep separate actions even where the names match.
    QVERIFY(MenuBar2::instance()->item("FilePrintHelp") != printHelp);

    // What one bar lacks is not found in its window.
    QCOMPARE(menuItem(&specific, "FilePrintHelp"), nullptr);
    QCOMPARE(menuItem(&specific, "HelpAboutBox"), nullptr);
    QCOMPARE(menuItem(&specific, "CheckforUpdateCheckNow"), nullptr);

    // Closing one window leaves the shared menus whole for the others.
    first.reset();
    // 19 is the MenuBar1 line count, so destroying a window must not delete any shared action.
    QCOMPARE(describe(barOf(second)).size(), 19);
    QCOMPARE(menuItem(&second, "FilePrintHelp"), printHelp);
    TavixWindow later;
    MenuBar1::instance()->attachTo(&later);
    // A window attached after another was destroyed still receives the same action.
    QCOMPARE(menuItem(&later, "FilePrintHelp"), printHelp);
}

void tst_MenuBars::chosenItemReachesTheWindowItWasChosenIn()
{
    QStringList calls;
    TestWindow one(MenuBar1::instance(), "one");
    TestWindow two(MenuBar1::instance(), "two");
    one.handle("FilePrintHelp", &calls);
    two.handle("FilePrintHelp", &calls);
    QAction *item = menuItem(&one.window, "FilePrintHelp");

    QVERIFY(one.activate());
    // The action fetched through one is shared, so the window that receives a trigger follows
    // activation, not where the pointer came from.
    item->trigger();
    QCOMPARE(calls, QStringList{"one: FilePrintHelp"});

    QVERIFY(two.activate());
    item->trigger();
    QCOMPARE(calls, (QStringList{"one: FilePrintHelp", "two: FilePrintHelp"}));

    // Direct dispatch names its window regardless of activation and returns true once a handler
    // takes the command.
    QVERIFY(dispatchMenuCommand(&one.window, "FilePrintHelp"));
    QCOMPARE(calls.last(), "one: FilePrintHelp");
}

void tst_MenuBars::mouseChoiceReachesItsWindow_data()
{
    QTest::addColumn<bool>("inActiveWindow");
    QTest::newRow("active window") << true;
    // A click into a bar does not always activate its window first.
    QTest::newRow("inactive window") << false;
}

void tst_MenuBars::mouseChoiceReachesItsWindow()
{
    QFETCH(bool, inActiveWindow);
    QStringList calls;
    TestWindow one(MenuBar1::instance(), "one");
    TestWindow two(MenuBar1::instance(), "two");
    one.handle("HelpShowHelp", &calls);
    two.handle("HelpShowHelp", &calls);
    // Two ends active in the first row. In the second row one is active and the click lands in the
    // inactive window two's bar.
    if (inActiveWindow) {
        QVERIFY(one.activate());
        QVERIFY(two.activate());
    } else {
        QVERIFY(two.activate());
        QVERIFY(one.activate());
    }

    QMenuBar *bar = barOf(two.window);
    QAction *helpMenu = menuItem(&two.window, "HelpMenu");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(helpMenu).center());
    QMenu *menu = helpMenu->menu();
    // The popup opens asynchronously, so QTRY polls until it is visible.
    QTRY_VERIFY2(menu->isVisible(), "clicking \"Help \" did not open its menu");
    QAction *showHelp = menuItem(&two.window, "HelpShowHelp");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(showHelp).center());
    // The expected receiver is two, the window whose bar was clicked, even when one is the active
    // window.
    QTRY_COMPARE(calls, QStringList{"two: HelpShowHelp"});
    QTRY_VERIFY(!menu->isVisible());
}

void tst_MenuBars::shortcutReachesTheWindowItIsPressedIn()
{
    QStringList calls;
    TestWindow one(MenuBar1::instance(), "one");
    TestWindow two(MenuBar1::instance(), "two");
    one.handle("FilePrintHelp", &calls);
    two.handle("FilePrintHelp", &calls);

    QVERIFY(two.activate());
    two.edit->setFocus();
    // The key goes to the focused field and must resolve to the shortcut of that field's window.
    QTest::keyClick(two.edit, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(calls, QStringList{"two: FilePrintHelp"});

    QVERIFY(one.activate());
    one.edit->setFocus();
    QTest::keyClick(one.edit, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(calls, (QStringList{"two: FilePrintHelp", "one: FilePrintHelp"}));
    // The shortcut must consume the key rather than let the field insert it.
    QVERIFY2(one.edit->text().isEmpty(), "Ctrl+P was typed into the field");
}

void tst_MenuBars::unregisteredNameDoesNothing()
{
    QStringList calls;
    TestWindow one(MenuBar1::instance(), "one");
    TestWindow two(MenuBar1::instance(), "two");
    one.handle("FilePrintHelp", &calls);
    two.handle("HelpShowHelp", &calls);
    QVERIFY(one.activate());

    // Only two handles HelpShowHelp, so dispatching it to one returns false and two's handler
    // stays silent.
    QVERIFY(!dispatchMenuCommand(&one.window, "HelpShowHelp"));
    menuItem(&one.window, "HelpShowHelp")->trigger();
    // FilePrintInformation has no handler in any window.
    menuItem(&one.window, "FilePrintInformation")->trigger();
    QVERIFY(!dispatchMenuCommand(&one.window, "NoSuchItem"));
    // A null window is answered with false and reaches no handler.
    QVERIFY(!dispatchMenuCommand(nullptr, "FilePrintHelp"));
    QVERIFY2(calls.isEmpty(), qPrintable(calls.join(", ")));
}

void tst_MenuBars::ownHandlerComesBeforeStandardEditing()
{
    QStringList calls;
    TestWindow window(MenuBar2::instance(), "help");
    window.handle("EditCopy", &calls, true);
    window.handle("EditCut", &calls, false);
    window.edit->setText("hello world");
    window.edit->setSelection(0, 5);
    window.edit->setFocus();
    QGuiApplication::clipboard()->setText("before");

    // EditCopy's handler returns true and consumes the command, so the clipboard keeps "before".
    QVERIFY(dispatchMenuCommand(&window.window, "EditCopy"));
    QCOMPARE(QGuiApplication::clipboard()->text(), "before");

    // A handler that declines leaves the command to the standard editing.
    QVERIFY(dispatchMenuCommand(&window.window, "EditCut"));
    // EditCut's handler returned false, so standard editing still cuts the selected "hello" from
    // the field.
    QCOMPARE(window.edit->text(), " world");
    QCOMPARE(QGuiApplication::clipboard()->text(), "hello");
    QCOMPARE(calls, (QStringList{"help: EditCopy", "help: EditCut"}));
}

// Eleven rows per control give 33 rows. A null selected value skips the selection check.
void tst_MenuBars::editItemsActOnFocusedText_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected"); // null: not compared
    QTest::addColumn<QString>("clipboard");

    // "hello world" with "clip" on the clipboard to begin with.
    for (const char *control : {"QLineEdit", "QTextEdit", "QPlainTextEdit"}) {
        const auto row = [control](const char *name) -> QTestData & {
            // The lambda returns the QTestData reference so the rest of the row can be streamed
            // onto it; names read like "QTextEdit copy".
            return QTest::addRow("%s %s", control, name) << QString(control);
        };
        row("copy") << QStringList{"EditCopy"} << 0 << 5 << false << "hello world"
                    << "hello"
                    << "hello";
        row("cut") << QStringList{"EditCut"} << 6 << 11 << false << "hello "
                   << ""
                   << "world";
        // With the cursor at 6 and nothing selected, "clip" is inserted there, giving "hello
        // clipworld".
        row("paste at cursor") << QStringList{"EditPaste"} << 6 << 6 << false << "hello clipworld"
                               << ""
                               << "clip";
        // The backwards selection "world" is replaced, giving "hello clip".
        row("paste over selection") << QStringList{"EditPaste"} << 11 << 6 << false << "hello clip"
                                    << ""
                                    << "clip";
        row("delete selection") << QStringList{"EditClear"} << 0 << 6 << false << "world"
                                << ""
                                << "clip";
        // With nothing selected, Clear changes nothing, yet the dispatch must still report
        // success.
        row("delete without selection")
            << QStringList{"EditClear"} << 0 << 0 << false << "hello world"
            << ""
            << "clip";
        row("select all") << QStringList{"EditSelectAll"} << 3 << 3 << false << "hello world"
                          << "hello world"
                          << "clip";
        // Whether undo selects the restored text again is the control's own choice.
        row("undo a cut") << QStringList{"EditCut", "EditUndo"} << 6 << 11 << false << "hello world"
                          << QString() << "world";
        // A read-only control leaves the text, the selection and the clipboard as they were.
        row("read-only cut copies nothing away")
            << QStringList{"EditCut"} << 0 << 5 << true << "hello world"
            << "hello"
            << "clip";
        row("read-only paste") << QStringList{"EditPaste"} << 0 << 5 << true << "hello world"
                               << "hello"
                               << "clip";
        // Copy still works on a read-only control.
        row("read-only copy") << QStringList{"EditCopy"} << 0 << 5 << true << "hello world"
                              << "hello"
                              << "hello";
    }
}

void tst_MenuBars::editItemsActOnFocusedText()
{
    QFETCH(QString, control);
    QFETCH(QStringList, commands);
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);
    QFETCH(bool, readOnly);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QString, clipboard);

    // MenuBar3 with no registered handlers sends every command to standard editing.
    TestWindow window(MenuBar3::instance(), "specific");
    TextControl edit;
    if (control == "QLineEdit")
        edit = lineControl(window.edit, selectFrom, selectTo);
    else if (control == "QTextEdit")
        edit = areaControl(new QTextEdit(window.window.content()), selectFrom, selectTo);
    else
        edit = areaControl(new QPlainTextEdit(window.window.content()), selectFrom, selectTo);
    // All three controls have a readOnly property, so one generic call covers them.
    edit.widget->setProperty("readOnly", readOnly);
    QVERIFY(window.activate());
    edit.widget->setFocus();
    // Commands act on the focused widget, so the test checks that focus actually arrived there.
    QCOMPARE(window.window.focusWidget(), edit.widget);
    // The clipboard is set after setup so the paste rows see "clip".
    QGuiApplication::clipboard()->setText("clip");

    for (const QString &command : commands)
        QVERIFY2(dispatchMenuCommand(&window.window, command), qPrintable(command));

    QCOMPARE(edit.text(), text);
    if (!selected.isNull())
        QCOMPARE(edit.selection(), selected);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void tst_MenuBars::editShortcutItemActsOnFocusedText()
{
    // The items themselves, as a menu choice or a shortcut triggers them.
    TestWindow one(MenuBar1::instance(), "one");
    TestWindow two(MenuBar1::instance(), "two");
    one.edit->setText("first");
    two.edit->setText("second");
    QVERIFY(one.activate());
    QVERIFY(two.activate());
    two.edit->setFocus();
    // Clearing the selection first makes the effect of Select All visible.
    two.edit->deselect();

    menuItem(&two.window, "EditSelectAll")->trigger();
    QCOMPARE(two.edit->selectedText(), "second");
    // The trigger must act only in the active window's focused field.
    QVERIFY2(!one.edit->hasSelectedText(), "the inactive window's field was edited");

    // Everything is selected, so Clear empties the field.
    menuItem(&two.window, "EditClear")->trigger();
    QCOMPARE(two.edit->text(), "");
    QCOMPARE(one.edit->text(), "first");

    // A window without a focused text control: nothing happens anywhere.
    TavixWindow bare;
    MenuBar1::instance()->attachTo(&bare);
    // With no focused text control in the bare window, the dispatch returns false and nothing
    // changes anywhere.
    QVERIFY(!dispatchMenuCommand(&bare, "EditSelectAll"));
    QCOMPARE(one.edit->text(), "first");
}

void tst_MenuBars::enablingEventReachesTheShowingWindow()
{
    QStringList events;
    TestWindow one(MenuBar1::instance(), "one");
    TestWindow two(MenuBar1::instance(), "two");
    // The callback re-enables the item that the test disables below. Only the window whose bar
    // opens the menu should run its callback.
    registerEnableMenuItems(&one.window, [&] {
        events << "one";
        menuItem(&one.window, "HelpShowHelp")->setEnabled(true);
    });
    registerEnableMenuItems(&two.window, [&] { events << "two"; });
    QVERIFY(two.activate());
    QVERIFY(one.activate());
    QAction *showHelp = menuItem(&one.window, "HelpShowHelp");
    // The item is disabled just before the click, so seeing it enabled proves the callback ran.
    showHelp->setEnabled(false);

    QMenuBar *bar = barOf(one.window);
    QAction *helpMenu = menuItem(&one.window, "HelpMenu");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(helpMenu).center());
    QTRY_VERIFY(helpMenu->menu()->isVisible());
    QCOMPARE(events, QStringList{"one"});
    QVERIFY(showHelp->isEnabled());
    // Escape closes the popup so none stays open for later tests.
    QTest::keyClick(helpMenu->menu(), Qt::Key_Escape);
    QTRY_VERIFY(!helpMenu->menu()->isVisible());
}

void tst_MenuBars::quitClosesWindowsAndEndsTheLoop()
{
    // Last: ending an event loop through the application marks the thread as quitting.
    TavixWindow last;
    last.setObjectName("last");
    // The window marked this way is expected to close after all the others.
    last.setClosesLast(true);
    TestWindow one(MenuBar1::instance(), "one");
    one.window.setObjectName("one");
    TavixWindow hidden;
    hidden.setObjectName("hidden");
    // The hidden window is never shown, yet it must still receive a Close event.
    MenuBar3::instance()->attachTo(&hidden);
    struct CloseWatch : QObject
    {
        QStringList closed;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Close)
                closed.append(watched->objectName());
            // Returning false lets each Close event proceed.
            return false;
        }
    } watch;
    for (TavixWindow *window : {&last, &one.window, &hidden})
        window->installEventFilter(&watch);
    QVERIFY(one.activate());

    QEventLoop loop;
    // The trigger is posted so it runs inside loop.exec and the quit can end this loop.
    QTimer::singleShot(0, &loop, [&] { menuItem(&one.window, "FileQuit")->trigger(); });
    // If the quit never ends the loop, this timer exits with 99 and the comparison fails instead
    // of hanging.
    QTimer::singleShot(10000, &loop, [&] { loop.exit(99); });
    QCOMPARE(loop.exec(), 0);
    QVERIFY(!one.window.isVisible());
    QVERIFY2(watch.closed.contains("hidden"),
             "the hidden window was not closed, so it could not save");
    // Each of the three windows must close exactly once.
    QCOMPARE(watch.closed.size(), 3);
    QVERIFY2(watch.closed.last() == "last",
             qPrintable("closed in the order " + watch.closed.join(", ")));
}

// QTEST_MAIN creates the application object. The moc include is needed because the Q_OBJECT class
// lives in this file.
QTEST_MAIN(tst_MenuBars)
#include "tst_menubars.moc"
