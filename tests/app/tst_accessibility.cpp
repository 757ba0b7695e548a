/*
 * Checks how the program's windows work from the keyboard and what they report to assistive
 * technology. Each test builds a WindowFixture, which gives it a data folder with a topic
 * catalogue and a Doctors file, opens one window through openWindow, and drives it with simulated
 * keys or clicks. The helpers read what a screen reader would get through QAccessible interfaces:
 * control names and states, the table's selected rows and the list's description. Several tests
 * carry out one action with the mouse and again with the keyboard, then require the same row
 * order, selection and field texts. initTestCase makes the update check hang, so the update window
 * stays in its checking state.
 */
#include "WindowFixture.h"
#include "update/LocalHttpServer.h"

#include "core/BuildInfo.h"
#include "info/AboutBox.h"
#include "info/Help.h"
#include "update/selfTest.h"
#include "update/updateWindow.h"
#include "widgets/MenuBars.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionButton>

#include <functional>

using namespace tavix;

namespace {

// Three Topics, one per line: a name, then four column captions, each followed by a tab. The
// Medicines line holds markup, an ampersand and an empty fourth caption for namesFollowTheTopic.
// topicMovesWithAltArrows compares the file with this exact text to show that nothing was saved
// yet.
const QByteArray Catalogue = "Doctors\tName\tPhone\tNotes\tCity\t\n"
                             "Medicines\t<b>Dose</b>\tR&D\tWhen\t\t\n"
                             "Contractors\tName\tPhone\tWork\tCost\t\n";

// What assistive technology is told about one control of a window's content.
struct Exposed
{
    // The text the interface gives for QAccessible::Name, compared with the "objectName=name"
    // pairs of the test data.
    QString name;
    // Flags such as invisible and offscreen, which everyControlIsNamed checks for FocusHere and
    // for every visible control.
    QAccessible::State state;
};

// Walks the accessibility tree from the window down, as a screen reader
// does, and keeps what it says about the controls placed in the content.
QHash<QString, Exposed> exposedControls(TavixWindow *window)
{
    QHash<QString, Exposed> found;
    // Held in a std::function so the lambda can call itself. The depth limit of 8 stops the walk
    // in trees deeper than the windows need.
    const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node,
                                                                      int depth) {
        if (!node || !node->isValid() || depth > 8)
            return;
        const auto *widget = qobject_cast<QWidget *>(node->object());
        // Only direct children of the content widget are kept, keyed by objectName. A second node
        // for the same name replaces the first, because QHash::insert overwrites.
        if (widget && widget->parentWidget() == window->content())
            found.insert(widget->objectName(), {node->text(QAccessible::Name), node->state()});
        // A table's children are its cells: the rows' own data.
        if (node->role() == QAccessible::Table)
            return;
        // Every child is visited, so controls nested in frames or toolbars are reached on the way
        // down, although only content children are recorded.
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    // The walk starts at the top-level window's own interface, as a screen reader reaches the
    // window before its controls.
    walk(QAccessible::queryAccessibleInterface(window), 0);
    return found;
}

// The Topics window, or the Specific Topic window of the first Topic, or one
// of the windows opened from the menus, each active so that keys and shortcuts
// reach it.
TavixWindow *openWindow(WindowFixture &f, const QString &which)
{
    // Written before start, so Window1 loads the three Topics and the Doctors Topic opens with
    // three rows. Tests that need another catalogue call f.start() themselves instead, because
    // this would overwrite their file.
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", "Dr. Berg\t555-0142\tElm Street\tSpringfield\t\n"
                                  "Dr. Ortiz\t555-0199\tHarbour Road\tSpringfield\t\n"
                                  "Dr. Stone\t555-0115\tCity Hospital\tRiverton\t\n");
    Window1 *w1 = f.start();
    TavixWindow *window = w1;
    // Selects row 0 (Doctors) and presses Use, as a user would, then takes the Specific Topic
    // window that this opened.
    if (which == "Window2") {
        WindowFixture::select(w1->LB1, 0);
        QTest::mouseClick(w1->UseTopic, Qt::LeftButton);
        window = Window2::existing();
    } else if (which == "Help") {
        window = Help::instance();
    } else if (which == "AboutBox") {
        // The About box is opened through the same menu command the menu bar uses.
        dispatchMenuCommand(w1, QStringLiteral("HelpAboutBox"));
        window = AboutBox::existing();
    } else if (which == "selfTest") {
        showSelfTest();
        window = selfTest::existing();
    } else if (which == "updateWindow") {
        window = updateWindow::instance();
    }
    // Keys from QTest go to the focus widget of the active window, so an inactive window would not
    // receive them. A null result tells the caller that activation failed, and callers stop on
    // QVERIFY(w).
    window->activateWindow();
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
}

// May return null when nothing in the window holds the focus. focusedName and escapeCloses check
// for this case.
QWidget *focused(const TavixWindow *window)
{
    return window->focusWidget();
}

QString focusedName(const TavixWindow *window)
{
    return focused(window) ? focused(window)->objectName() : QStringLiteral("(none)");
}

void press(TavixWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    // Sent to the focus widget, not the window, so a key reaches the control it would reach for a
    // user, and Tab moves on from there.
    QTest::keyClick(focused(window), key, modifiers);
}

// What the accessible table tells of its selection: the names of the
// selected rows.
QStringList announcedSelection(RowListView *list)
{
    // A list without a table interface yields a fixed message instead of an empty list, so a
    // failed comparison shows why.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list);
    QStringList names;
    if (!table || !table->tableInterface())
        return {"(no table interface)"};
    for (const int row : table->tableInterface()->selectedRows())
        names.append(table->tableInterface()->cellAt(row, 0)->text(QAccessible::Name));
    return names;
}

// What assistive technology reads as the list's description.
QString description(RowListView *list)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(list);
    // The description is where the list reports a new sort order or a moved row.
    // sortKeysDoWhatHeadingClicksDo and topicMovesWithAltArrows read it after each key.
    return node ? node->text(QAccessible::Description) : QStringLiteral("(no interface)");
}

QMenu *openMenu()
{
    // Null when no popup is open or the popup is not a menu. Callers ask again after each key,
    // because Right replaces the open popup with the next menu.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void namesFollowTheTopic();
    void tabWalksTheDesignedOrder_data();
    void tabWalksTheDesignedOrder();
    void buttonsPressWithSpace_data();
    void buttonsPressWithSpace();
    void listsMoveWithArrowKeys_data();
    void listsMoveWithArrowKeys();
    void topicRoadWithoutTheMouse();
    void typingFindsARow_data();
    void typingFindsARow();
    void sortKeysDoWhatHeadingClicksDo_data();
    void sortKeysDoWhatHeadingClicksDo();
    void topicMovesWithAltArrows();
    void menusOpenFromTheKeyboard_data();
    void menusOpenFromTheKeyboard();
    void menuCommandFromTheKeyboard();
    void helpKeyOpensHelp_data();
    void helpKeyOpensHelp();
    void escapeCloses_data();
    void escapeCloses();
    void textFitsItsControl_data();
    void textFitsItsControl();

private:
    // The update check waits on it for as long as a test looks at the window.
    LocalHttpServer m_silentServer;
};

void tst_Accessibility::initTestCase()
{
    // Stalled before its address is handed over, so any request the update window makes hangs
    // instead of getting an answer. That keeps the Update window in its "Checking for update..."
    // state for everyControlIsNamed and textFitsItsControl.
    m_silentServer.stall();
    updateWindow::setDescriptorUrl(m_silentServer.url());
}

void tst_Accessibility::everyControlIsNamed_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("names"); // objectName=accessible name, every shown control
    // True for the two list windows, which also hold a FocusHere field that must be present in the
    // tree but hidden.
    QTest::addColumn<bool>("hasFocusHere");

    // FocusHere is not listed: the test takes it out of the found controls and checks it on its
    // own.
    QTest::newRow("Topics window")
        << "Window1" << QStringList{"LB1=Topics",       "Label1=Topic",       "Label2=Col 1",
                                    "Label3=Col 2",     "Label4=Col 3",       "Label5=Col 4",
                                    "Label6=Topic",     "Label7=Col 1",       "Label8=Col 2",
                                    "Label9=Col 3",     "Label10=Col 4",      "TextField1=Topic",
                                    "TextField2=Col 1", "TextField3=Col 2",   "TextField4=Col 3",
                                    "TextField5=Col 4", "AddTopic=Add Topic", "MyUpdate=Update",
                                    "UseTopic=Use",     "MyDelete=Delete",    "MyQuit=Quit"}
        << true;
    QTest::newRow("Specific Topic window")
        << "Window2"
        << QStringList{"Label1=Name",     "Label2=Phone",      "Label3=Notes",
                       "Label4=City",     "LB1=Doctors",       "Label5=Name",
                       "Label6=Phone",    "Label7=Notes",      "Label8=City",
                       "TextField1=Name", "TextField2=Phone",  "TextField3=Notes",
                       "TextField4=City", "AddRow=Add Row",    "MyUpdate=Update",
                       "MyDelete=Delete", "ShowTopics=Topics", "Label9=(no carriage returns)"}
        << true;
    // Only two controls are exposed here.
    QTest::newRow("Help window") << "Help"
                                 << QStringList{"TextArea1=Tavix Help",
                                                "PushButton1=Show Selection"}
                                 << false;
    // The label's name holds its text with its line breaks, so the expected name is built from the
    // same lines.
    const QString credits = "Developed by\nMarta Lindqvist\n\nSr. Beta Tester\nOren Halvorsen";
    // The version label's expected name comes from build::LongVersion, so the row stays right in
    // any build.
    QTest::newRow("About box") << "AboutBox" << QStringList{"Label1=Tavix",
                                                            "Label3=Version:",
                                                            "Label4=" + QString(build::LongVersion),
                                                            "Label2=" + credits,
                                                            "PushButton1=Email Author",
                                                            "PushButton2=Visit Web Site"}
                               << false;
    QTest::newRow("Self Test") << "selfTest"
                               << QStringList{"Label1=Version:",
                                              "Label2=" + QString(build::LongVersion),
                                              "PushButton1=Check for Updates"}
                               << false;
    // The label and the progress bar both carry the checking text, because the stalled server
    // never lets the check finish.
    QTest::newRow("Update") << "updateWindow"
                            << QStringList{"Label1=Checking for update...",
                                           "ProgressBar1=Checking for update...",
                                           "PushButton1=Cancel"}
                            << false;
}

void tst_Accessibility::everyControlIsNamed()
{
    QFETCH(QString, window);
    QFETCH(QStringList, names);
    QFETCH(bool, hasFocusHere);

    WindowFixture f;
    TavixWindow *w = openWindow(f, window);
    QVERIFY(w);
    QHash<QString, Exposed> exposed = exposedControls(w);

    if (hasFocusHere) {
        QVERIFY2(exposed.contains("FocusHere"), "FocusHere is missing from the tree");
        // take removes FocusHere, so the comparison below lists only controls a user sees.
        const Exposed hidden = exposed.take("FocusHere");
        QVERIFY2(hidden.state.invisible && hidden.state.offscreen,
                 "FocusHere is exposed to screen readers as a visible control");
        QVERIFY(hidden.name.isEmpty());
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(
            w->content()->findChild<QLineEdit *>("FocusHere"));
        // An empty action list means a screen reader cannot focus or press FocusHere through the
        // accessibility interface.
        QVERIFY2(!node->actionInterface() || node->actionInterface()->actionNames().isEmpty(),
                 "a screen reader could still move the focus to FocusHere");
    }

    QStringList seen;
    for (auto it = exposed.cbegin(); it != exposed.cend(); ++it) {
        // A control shown on screen but flagged invisible would be skipped by screen readers.
        QVERIFY2(!it->state.invisible,
                 qPrintable(it.key() + " is exposed as invisible, but the user sees it"));
        // Built in the same "objectName=name" form as the data rows, for example "LB1=Topics".
        seen.append(it.key() + u'=' + it->name);
    }
    // QHash order is unspecified, so both lists are sorted before they are compared.
    seen.sort();
    names.sort();
    QCOMPARE(seen, names);
}

void tst_Accessibility::namesFollowTheTopic()
{
    WindowFixture f;
    auto *w2 = static_cast<Window2 *>(openWindow(f, "Window2"));
    QVERIFY(w2);
    QCOMPARE(w2->TextField1->accessibleName(), "Name");

    // Back to the Topics, then a Topic whose captions hold markup, an
    // ampersand and an empty fourth column name.
    QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
    Window1 *w1 = Window1::existing();
    QVERIFY(w1);
    // Row 1 is Medicines, whose captions test markup, the ampersand and the empty caption.
    WindowFixture::select(w1->LB1, 1);
    QTest::mouseClick(w1->UseTopic, Qt::LeftButton);
    // Use reuses the open Specific Topic window rather than creating another, so the names must
    // change in place.
    QCOMPARE(Window2::existing(), w2);

    QCOMPARE(w2->Label5->text(), "<b>Dose</b>");
    // The caption is shown as literal text, tags and all, not rendered as rich text.
    QCOMPARE(w2->Label5->textFormat(), Qt::PlainText);
    const QHash<QString, Exposed> exposed = exposedControls(w2);
    QCOMPARE(exposed.value("LB1").name, "Medicines");
    QCOMPARE(exposed.value("TextField1").name, "<b>Dose</b>");
    QCOMPARE(exposed.value("TextField2").name, "R&D");
    QCOMPARE(exposed.value("TextField3").name, "When");
    // The empty fourth caption still gives the field a name, "Field 4", so the control is never
    // announced without one.
    QCOMPARE(exposed.value("TextField4").name, "Field 4");
    QCOMPARE(exposed.value("Label5").name, "<b>Dose</b>");
    QCOMPARE(exposed.value("Label2").name, "R&D");
}

void tst_Accessibility::tabWalksTheDesignedOrder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order");

    // FocusHere sits in the tab chain between MyUpdate and UseTopic, and in the Specific Topic
    // window between MyDelete and ShowTopics.
    QTest::newRow("Topics window")
        << "Window1" << QStringList{"LB1",        "TextField1", "TextField2", "TextField3",
                                    "TextField4", "TextField5", "AddTopic",   "MyUpdate",
                                    "FocusHere",  "UseTopic",   "MyDelete",   "MyQuit"};
    QTest::newRow("Specific Topic window")
        << "Window2"
        << QStringList{"LB1",    "TextField1", "TextField2", "TextField3", "TextField4",
                       "AddRow", "MyUpdate",   "MyDelete",   "FocusHere",  "ShowTopics"};
    QTest::newRow("Help window") << "Help" << QStringList{"TextArea1", "PushButton1"};
    QTest::newRow("About box") << "AboutBox" << QStringList{"PushButton1", "PushButton2"};
}

void tst_Accessibility::tabWalksTheDesignedOrder()
{
    QFETCH(QString, window);
    QFETCH(QStringList, order);

    WindowFixture f;
    TavixWindow *w = openWindow(f, window);
    QVERIFY(w);
    w->content()->findChild<QWidget *>(order.constFirst())->setFocus();

    // The list starts with the focus placed on the first control, then adds one name per Tab.
    // After order.size() presses the focus must wrap back to the first. For the About box:
    // PushButton1, PushButton2, PushButton1.
    QStringList forward{focusedName(w)};
    for (qsizetype i = 0; i < order.size(); ++i) {
        press(w, Qt::Key_Tab);
        forward.append(focusedName(w));
    }
    QCOMPARE(forward, order + QStringList{order.constFirst()});

    // Each Shift+Tab name is prepended, so the list reads in forward order. For the About box:
    // start [PushButton1], prepend PushButton2, prepend PushButton1, giving [PushButton1,
    // PushButton2, PushButton1], the same list the forward walk gave.
    QStringList backward{focusedName(w)};
    for (qsizetype i = 0; i < order.size(); ++i) {
        press(w, Qt::Key_Tab, Qt::ShiftModifier);
        backward.prepend(focusedName(w));
    }
    QCOMPARE(backward, order + QStringList{order.constFirst()});
}

void tst_Accessibility::buttonsPressWithSpace_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("outcome"); // the message shown or the address opened

    // With nothing selected and nothing typed, each button answers with its refusal.
    QTest::newRow("Add Topic") << "Window1"
                               << "AddTopic"
                               << "The Topic must have a name and the name must be unique!";
    QTest::newRow("Update Topic") << "Window1"
                                  << "MyUpdate"
                                  << "First, click on a Topic to update!";
    QTest::newRow("Delete Topic") << "Window1"
                                  << "MyDelete"
                                  << "First, click on a row to delete!";
    QTest::newRow("Use") << "Window1"
                         << "UseTopic"
                         << "First, you must select a Topic!";
    QTest::newRow("Add Row") << "Window2"
                             << "AddRow"
                             << "The Row must have a name and the name must be unique!";
    QTest::newRow("Update Row") << "Window2"
                                << "MyUpdate"
                                << "First, click on a row to update!";
    QTest::newRow("Delete Row") << "Window2"
                                << "MyDelete"
                                << "First, click on a row to delete!";
    // The hidden Help button reports the text area's selection, which is empty at start: start 0,
    // length 0.
    QTest::newRow("Help's hidden button") << "Help"
                                          << "PushButton1"
                                          << "Start: 0 Length: 0";
}

void tst_Accessibility::buttonsPressWithSpace()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(QString, outcome);

    WindowFixture f;
    TavixWindow *w = openWindow(f, window);
    QVERIFY(w);
    auto *pushButton = w->content()->findChild<QPushButton *>(button);
    pushButton->setFocus();
    // press sends the key to the focus widget, so the button must actually hold the focus before
    // Space is pressed.
    QCOMPARE(focused(w), pushButton);
    // Messages from opening the window are dropped, so only the button's answer is counted.
    f.fakes.messages.clear();
    press(w, Qt::Key_Space);
    QStringList outcomes = f.fakes.messages;
    // Opened addresses are added after the messages, so exactly one outcome of either kind passes.
    for (const QUrl &url : std::as_const(f.fakes.openedUrls))
        outcomes.append(url.toString());
    QCOMPARE(outcomes, QStringList{outcome});
}

void tst_Accessibility::listsMoveWithArrowKeys_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("lastField"); // the field that precedes the list, tabbing backwards
    QTest::addColumn<QStringList>("names");

    QTest::newRow("Topics") << "Window1"
                            << "MyQuit" << QStringList{"Doctors", "Medicines", "Contractors"};
    QTest::newRow("rows") << "Window2"
                          << "ShowTopics" << QStringList{"Dr. Berg", "Dr. Ortiz", "Dr. Stone"};
}

void tst_Accessibility::listsMoveWithArrowKeys()
{
    QFETCH(QString, window);
    QFETCH(QString, lastField);
    QFETCH(QStringList, names);

    WindowFixture f;
    TavixWindow *w = openWindow(f, window);
    QVERIFY(w);
    auto *list = w->content()->findChild<RowListView *>("LB1");
    auto *nameField = w->content()->findChild<QLineEdit *>("TextField1");
    // Clearing the selection first lets the test see that arriving by Tab chooses no row.
    list->setListIndex(-1);
    // The control just before the list in the tab chain, so one Tab wraps round into the list.
    w->content()->findChild<QWidget *>(lastField)->setFocus();

    // Tab arrives in the list without choosing a row; Space chooses the first.
    press(w, Qt::Key_Tab);
    QCOMPARE(focused(w), list);
    QCOMPARE(list->ListIndex(), -1);
    press(w, Qt::Key_Space);
    QCOMPARE(list->ListIndex(), 0);
    QCOMPARE(nameField->text(), names.at(0));

    // Home and End alone move within the row, as in any table.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row;
    } moves[]{{Qt::Key_Down, {}, 1},
              {Qt::Key_Down, {}, 2},
              {Qt::Key_Down, {}, 2},
              {Qt::Key_Up, {}, 1},
              {Qt::Key_Home, Qt::ControlModifier, 0},
              {Qt::Key_End, Qt::ControlModifier, 2},
              {Qt::Key_PageUp, {}, 0}};
    // After every key both the selection and TextField1 are checked, so a move that selects
    // without filling the fields fails.
    for (const auto &[key, modifiers, row] : moves) {
        press(w, key, modifiers);
        QCOMPARE(list->ListIndex(), row);
        QCOMPARE(nameField->text(), names.at(row));
    }
}

// A Topic opened, a row added, the way back and the end of the program, with
// the keyboard alone.
void tst_Accessibility::topicRoadWithoutTheMouse()
{
    WindowFixture f;
    Window1 *w1 = static_cast<Window1 *>(openWindow(f, "Window1"));
    QVERIFY(w1);
    // Presses Tab at most 20 times until the target holds the focus. Returning whether it got
    // there turns a control left out of the tab chain into a failure instead of an endless loop.
    const auto tabTo = [](TavixWindow *w, QWidget *target) {
        for (int i = 0; i < 20 && focused(w) != target; ++i)
            press(w, Qt::Key_Tab);
        return focused(w) == target;
    };

    QVERIFY(tabTo(w1, w1->LB1));
    // Space in the list selects its first row, Doctors, which Use then opens.
    press(w1, Qt::Key_Space);
    QVERIFY(tabTo(w1, w1->UseTopic));
    press(w1, Qt::Key_Space);

    Window2 *w2 = Window2::existing();
    QVERIFY2(w2 && w2->isVisible(), "Use, pressed with Space, did not open the Topic");
    QVERIFY(QTest::qWaitForWindowActive(w2));
    QVERIFY(tabTo(w2, w2->TextField1));
    // The four fields follow each other in the tab chain, so each Tab lands in the next field and
    // the last Tab reaches AddRow.
    QTest::keyClicks(focused(w2), "Dr. Who");
    press(w2, Qt::Key_Tab);
    QTest::keyClicks(focused(w2), "555-0100");
    press(w2, Qt::Key_Tab);
    QTest::keyClicks(focused(w2), "The blue box");
    press(w2, Qt::Key_Tab);
    QTest::keyClicks(focused(w2), "Gallifrey");
    press(w2, Qt::Key_Tab);
    QCOMPARE(focused(w2), w2->AddRow);
    press(w2, Qt::Key_Space);
    // Four rows: the three from Doctors.txt plus the one just added.
    QCOMPARE(w2->rowModel()->rowCount(), 4);
    QVERIFY(tabTo(w2, w2->ShowTopics));
    press(w2, Qt::Key_Space);
    QVERIFY(!w2->isVisible());

    w1 = Window1::existing();
    QVERIFY2(w1, "Topics, pressed with Space, did not bring the Topics back");
    QVERIFY(QTest::qWaitForWindowActive(w1));
    QVERIFY(tabTo(w1, w1->MyQuit));
    press(w1, Qt::Key_Space);
    // Quit, reached by Tab and pressed with Space, must close both windows.
    QVERIFY2(!Window1::existing() && !Window2::existing(), "Quit, pressed with Space, did not end");
    // The added row appears at the end of the file, in the same tab-separated form as the others.
    QVERIFY(
        f.folder.read("Doctors.txt").endsWith("Dr. Who\t555-0100\tThe blue box\tGallifrey\t\n"));
}

void tst_Accessibility::typingFindsARow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("startRow");    // selected before typing; -1 for none
    QTest::addColumn<int>("startColumn"); // of the cell clicked to select it
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row"); // selected after typing

    // Five Topics with empty captions: Doctors 0, Medicines 1, Contractors 2, Medics 3, müller 4.
    // These rows exercise prefix matching, case, wrap-around and a non-ASCII letter.
    const QString topics = "Doctors\t\t\t\t\t\nMedicines\t\t\t\t\t\nContractors\t\t\t\t\t\n"
                           "Medics\t\t\t\t\t\nm\u00FCller\t\t\t\t\t\n";
    // "m" with nothing selected finds the first name starting with m, Medicines (1).
    QTest::newRow("first letter, nothing selected") << "Window1" << topics << -1 << 0 << "m" << 1;
    QTest::newRow("letter case ignored") << "Window1" << topics << -1 << 0 << "CON" << 2;
    QTest::newRow("letters add up") << "Window1" << topics << -1 << 0 << "medic" << 1;
    // "medic" still matches Medicines, but "medics" matches only Medics (3).
    QTest::newRow("letters add up past the first match")
        << "Window1" << topics << -1 << 0 << "medics" << 3;
    // With Medicines selected, a new "m" starts looking after it and finds Medics (3).
    QTest::newRow("a new search begins after the selected row")
        << "Window1" << topics << 1 << 0 << "m" << 3;
    // Each repeated m moves to the next m-name: Medicines 1, Medics 3, müller 4.
    QTest::newRow("the same letter again steps on") << "Window1" << topics << -1 << 0 << "mmm" << 4;
    // From Medics (3), "d" finds nothing below, so the search wraps round to Doctors (0).
    QTest::newRow("wraps around to the top") << "Window1" << topics << 3 << 0 << "d" << 0;
    // "MÜ" matches "mü" in müller (4), so case folding must cover non-ASCII letters.
    QTest::newRow("beyond ASCII") << "Window1" << topics << -1 << 0 << "M\u00DC" << 4;
    QTest::newRow("no match keeps the selection") << "Window1" << topics << 2 << 0 << "x" << 2;
    // Names are searched whichever cell of the row was clicked.
    QTest::newRow("a row clicked in another column") << "Window1" << topics << 0 << 2 << "con" << 2;
    // No catalogue is written here, so openWindow's default files apply, and "dr. s" finds Dr.
    // Stone (2).
    QTest::newRow("rows of a Topic") << "Window2" << QString() << -1 << 0 << "dr. s" << 2;
}

// Typing in a focused list selects as a click would: the fields are filled
// from the row, and the accessible table reports the row as selected.
void tst_Accessibility::typingFindsARow()
{
    QFETCH(QString, window);
    QFETCH(QString, catalogue);
    QFETCH(int, startRow);
    QFETCH(int, startColumn);
    QFETCH(QString, typed);
    QFETCH(int, row);

    WindowFixture f;
    if (!catalogue.isEmpty())
        f.folder.write("tavixtopics.txt", catalogue.toUtf8());
    // Window1 is started directly so that openWindow does not overwrite the test's catalogue. It
    // is then activated by hand, as openWindow would do.
    TavixWindow *w = window == "Window1" ? f.start() : openWindow(f, window);
    QVERIFY(w);
    if (window == "Window1") {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    auto *list = w->content()->findChild<RowListView *>("LB1");
    auto *nameField = w->content()->findChild<QLineEdit *>("TextField1");
    if (startRow >= 0) {
        // The row is selected by a real click on the given column, so typing must search names
        // even when another cell was clicked.
        const QRect cell = list->visualRect(list->model()->index(startRow, startColumn));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(list->ListIndex(), startRow);
    }
    list->setFocus();

    QTest::keyClicks(list, typed);

    QCOMPARE(list->ListIndex(), row);
    // The expected name is read from column 0 of the model at the found row.
    const QString name = list->rowModel()->cellText(row, 0);
    QCOMPARE(nameField->text(), name);
    QCOMPARE(announcedSelection(list), QStringList{name});
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    // The row found must be scrolled into view, not only selected.
    QVERIFY2(list->viewport()->rect().contains(cell), "the row found is out of view");

    // The same row clicked fills the fields alike.
    const QStringList typedFields = [&] {
        QStringList texts;
        for (const QLineEdit *field : w->content()->findChildren<QLineEdit *>())
            texts.append(field->text());
        return texts;
    }();
    for (QLineEdit *field : w->content()->findChildren<QLineEdit *>())
        field->clear();
    list->setListIndex(-1);
    WindowFixture::select(list, row);
    QStringList clickedFields;
    for (const QLineEdit *field : w->content()->findChildren<QLineEdit *>())
        clickedFields.append(field->text());
    QCOMPARE(typedFields, clickedFields);
}

void tst_Accessibility::sortKeysDoWhatHeadingClicksDo_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("Topics window") << "Window1";
    QTest::newRow("Specific Topic window") << "Window2";
}

// Ctrl+1 to Ctrl+4 (Ctrl+5 in the Topics window) sort as clicks on the
// headings do, again for the reverse order; the selected row stays selected
// and screen readers are told the new order.
void tst_Accessibility::sortKeysDoWhatHeadingClicksDo()
{
    QFETCH(QString, window);
    // Column indices of the headings clicked in turn. A second click on the same heading reverses
    // the order, a third restores A to Z, and moving to another column starts at A to Z. The
    // announcements number columns from 1, so index 1 reads "column 2".
    const QList<int> headings{1, 1, 0, 2, 2, 2, 1};
    const QStringList announcements{"Sorted by column 2, A to Z", "Sorted by column 2, Z to A",
                                    "Sorted by column 1, A to Z", "Sorted by column 3, A to Z",
                                    "Sorted by column 3, Z to A", "Sorted by column 3, A to Z",
                                    "Sorted by column 2, A to Z"};

    // The orders the mouse makes, heading after heading.
    QList<QStringList> clicked;
    {
        // The mouse run has its own fixture and window, so the keyboard run below starts from the
        // same unsorted files.
        WindowFixture f;
        TavixWindow *w = openWindow(f, window);
        QVERIFY(w);
        auto *list = w->content()->findChild<RowListView *>("LB1");
        QHeaderView *header = list->horizontalHeader();
        for (const int column : headings) {
            // Clicked 5 pixels inside the section's left edge, halfway down the header, so the
            // click lands on that heading and not on its border.
            const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            clicked.append(WindowFixture::column(list->rowModel(), 0));
        }
    }

    WindowFixture f;
    TavixWindow *w = openWindow(f, window);
    QVERIFY(w);
    auto *list = w->content()->findChild<RowListView *>("LB1");
    auto *nameField = w->content()->findChild<QLineEdit *>("TextField1");
    // Row 1 is selected before sorting. After each sort the selection must follow that row to its
    // new place.
    WindowFixture::select(list, 1);
    const QString selected = nameField->text();
    list->setFocus();
    QList<QStringList> pressed;
    QStringList told;
    for (const int column : headings) {
        // Ctrl+1 sorts by column index 0, so Key_1 plus the index gives the key for each heading.
        press(w, Qt::Key(Qt::Key_1 + column), Qt::ControlModifier);
        pressed.append(WindowFixture::column(list->rowModel(), 0));
        told.append(description(list));
        QCOMPARE(list->rowModel()->cellText(list->ListIndex(), 0), selected);
        QCOMPARE(nameField->text(), selected);
    }
    QCOMPARE(pressed, clicked);
    QCOMPARE(told, announcements);
    // The last heading used was index 1, and the header's sort indicator must show that, as it
    // would after a click.
    QCOMPARE(list->horizontalHeader()->sortIndicatorSection(), 1);

    // A key beyond the list's columns sorts nothing.
    const QStringList before = WindowFixture::column(list->rowModel(), 0);
    // For example, with four columns this is Ctrl+5. The order and the last announcement stay as
    // they were.
    press(w, Qt::Key(Qt::Key_1 + list->model()->columnCount()), Qt::ControlModifier);
    QCOMPARE(WindowFixture::column(list->rowModel(), 0), before);
    QCOMPARE(description(list), announcements.constLast());
}

// Alt+Up and Alt+Down move the selected Topic as dragging it onto its
// neighbour does: it stays selected, the fields keep it, and the order is
// saved with the catalogue, not at once.
void tst_Accessibility::topicMovesWithAltArrows()
{
    {
        // The rows of a Topic are never dragged, and Alt+Down moves none.
        WindowFixture f;
        // A separate fixture, so the Topics run below starts from the unchanged catalogue.
        auto *w2 = static_cast<Window2 *>(openWindow(f, "Window2"));
        QVERIFY(w2);
        const QStringList rows = WindowFixture::column(w2->rowModel(), 0);
        w2->LB1->setFocus();
        w2->LB1->setListIndex(0);
        press(w2, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(WindowFixture::column(w2->rowModel(), 0), rows);
    }
    WindowFixture f;
    auto *w1 = static_cast<Window1 *>(openWindow(f, "Window1"));
    QVERIFY(w1);
    RowListView *list = w1->LB1;
    list->setFocus();
    // Typing "m" selects Medicines, row 1, the row then moved.
    QTest::keyClicks(list, "m");
    QCOMPARE(list->ListIndex(), 1);
    QStringList told;

    // Medicines swaps with Contractors and moves to row 2. The announcement counts rows from 1:
    // "Moved to row 3 of 3".
    press(w1, Qt::Key_Down, Qt::AltModifier);
    told.append(description(list));
    QCOMPARE(WindowFixture::column(list->rowModel(), 0),
             (QStringList{"Doctors", "Contractors", "Medicines"}));
    QCOMPARE(list->ListIndex(), 2);
    QCOMPARE(w1->TextField1->text(), "Medicines");
    // At the end of the list there is nowhere to go.
    press(w1, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(list->ListIndex(), 2);
    // Three Alt+Up presses: rows 2 to 1, 1 to 0, then a press at the top that moves nothing.
    for (int i = 0; i < 3; ++i) {
        press(w1, Qt::Key_Up, Qt::AltModifier);
        told.append(description(list));
    }
    QCOMPARE(WindowFixture::column(list->rowModel(), 0),
             (QStringList{"Medicines", "Doctors", "Contractors"}));
    QCOMPARE(list->ListIndex(), 0);
    QCOMPARE(w1->TextField1->text(), "Medicines");
    // The last press moved nothing and told nothing new.
    QCOMPARE(told, (QStringList{"Moved to row 3 of 3", "Moved to row 2 of 3", "Moved to row 1 of 3",
                                "Moved to row 1 of 3"}));

    // The same as a drag: the file changes at the next save of the catalogue.
    QCOMPARE(f.folder.read("tavixtopics.txt"), Catalogue);
    // The key goes straight to the Quit button. Quitting saves the catalogue, and with it the new
    // order.
    QTest::keyClick(w1->MyQuit, Qt::Key_Space);
    QVERIFY(f.folder.read("tavixtopics.txt").startsWith("Medicines\t"));
}

void tst_Accessibility::menusOpenFromTheKeyboard_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("mnemonic");
    QTest::addColumn<QStringList>("titles"); // from the menu the mnemonic opens, going right

    // Right moves along the menu bar and wraps from the last menu back to the first, so the list
    // ends with the title it started on. Titles keep their & marks, and one ends in a space.
    QTest::newRow("Topics window")
        << "Window1" << int(Qt::Key_F)
        << QStringList{"&File", "&Edit", "Check for Update", "Help ", "&File"};
    QTest::newRow("Specific Topic window")
        << "Window2" << int(Qt::Key_E) << QStringList{"&Edit", "Help ", "File", "&Edit"};
    QTest::newRow("Help window") << "Help" << int(Qt::Key_E)
                                 << QStringList{"&Edit", "&File", "&Edit"};
}

void tst_Accessibility::menusOpenFromTheKeyboard()
{
    QFETCH(QString, window);
    QFETCH(int, mnemonic);
    QFETCH(QStringList, titles);

    WindowFixture f;
    TavixWindow *w = openWindow(f, window);
    QVERIFY(w);
    // Alt plus the letter is sent to the window, where the menu bar picks up the mnemonic.
    QTest::keyClick(w, Qt::Key(mnemonic), Qt::AltModifier);
    QVERIFY2(openMenu(), "the mnemonic opened no menu");
    QStringList seen{openMenu()->title()};
    // Stops early if a Right closes the menu, and records "(closed)" so the comparison shows
    // where.
    for (qsizetype i = 1; i < titles.size() && openMenu(); ++i) {
        QTest::keyClick(openMenu(), Qt::Key_Right);
        seen.append(openMenu() ? openMenu()->title() : QStringLiteral("(closed)"));
    }
    QCOMPARE(seen, titles);

    // A menu opened from the keyboard starts on its first item; the arrow keys
    // reach every other one.
    QMenu *menu = openMenu();
    QStringList items;
    // Separators are left out because the arrow keys skip them.
    for (const QAction *item : menu->actions()) {
        if (!item->isSeparator())
            items.append(item->text());
    }
    const auto active = [menu] {
        return menu->activeAction() ? menu->activeAction()->text() : QStringLiteral("(none)");
    };
    // The first reading is taken before any key, checking that the menu opens on its first item.
    // items.size() minus one Down presses then reach the rest.
    QStringList reached{active()};
    for (qsizetype i = 1; i < items.size(); ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
        reached.append(active());
    }
    QCOMPARE(reached, items);
    // Escape closes the menu, so no popup stays open after the test.
    QTest::keyClick(menu, Qt::Key_Escape);
}

void tst_Accessibility::menuCommandFromTheKeyboard()
{
    WindowFixture f;
    TavixWindow *w = openWindow(f, "Window1");
    QVERIFY(w);
    // Alt+E, then right twice to "Help ", which opens on "Show Help", then Return.
    QTest::keyClick(w, Qt::Key_E, Qt::AltModifier);
    QVERIFY(openMenu());
    QTest::keyClick(openMenu(), Qt::Key_Right);
    QTest::keyClick(openMenu(), Qt::Key_Right);
    QCOMPARE(openMenu()->title(), "Help ");
    // Help opens with its first item, Show Help, already active, so Return runs it.
    QCOMPARE(openMenu()->activeAction()->objectName(), "HelpShowHelp");
    QTest::keyClick(openMenu(), Qt::Key_Return);
    // Waits, because the window may be shown only after the menu has closed.
    QTRY_VERIFY2(Help::existing() && Help::existing()->isVisible(),
                 "Show Help chosen with the keyboard opened no Help window");
    // Deleted so that no Help window carries over into later tests.
    delete Help::existing();
}

void tst_Accessibility::helpKeyOpensHelp_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("focus"); // the control that holds the focus when F1 is pressed
    QTest::newRow("Topics window, list") << "Window1"
                                         << "LB1";
    QTest::newRow("Topics window, field") << "Window1"
                                          << "TextField3";
    QTest::newRow("Specific Topic window, list") << "Window2"
                                                 << "LB1";
    QTest::newRow("Specific Topic window, text area") << "Window2"
                                                      << "TextField3";
}

// F1 places the Help window as "Show Help" does: 20 points below and right of
// the opener's stored place; the menu item itself shows no key.
void tst_Accessibility::helpKeyOpensHelp()
{
    QFETCH(QString, window);
    QFETCH(QString, focus);

    WindowFixture f;
    TavixWindow *w = openWindow(f, window);
    QVERIFY(w);
    const bool topics = window == "Window1";
    // References to the opener's stored place, so the values written next are the ones F1 reads.
    int &storedTop = topics ? prefModule::Window1Top : prefModule::Window2Top;
    int &storedLeft = topics ? prefModule::Window1Left : prefModule::Window2Left;
    // With top 130 and left 210 stored, Help is expected at 130+20=150 and 210+20=230.
    storedTop = 130;
    storedLeft = 210;
    w->content()->findChild<QWidget *>(focus)->setFocus();
    QVERIFY(!Help::existing());

    press(w, Qt::Key_F1);
    Help *help = Help::existing();
    QVERIFY2(help && help->isVisible(), "F1 opened no Help window");
    QCOMPARE(help->Top(), 150);
    QCOMPARE(help->Left(), 230);
    QTRY_VERIFY2(help->isActiveWindow(), "the Help window was not brought to the front");
    // The menu item must show no shortcut, so F1 is not added to it.
    QVERIFY2(menuItem(w, "HelpShowHelp")->shortcut().isEmpty(), "the menu item got a key");

    // Again from the opener: the same window, placed again.
    help->setTop(400);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    press(w, Qt::Key_F1);
    // The same window is reused, not a second one.
    QCOMPARE(Help::existing(), help);
    QCOMPARE(help->Top(), 150);

    // A Help window minimised to the task bar comes back into view.
    help->showMinimized();
    // Waits until the window manager has minimised it before pressing F1.
    QTRY_VERIFY(help->isMinimized());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    press(w, Qt::Key_F1);
    QVERIFY2(!help->isMinimized(), "F1 left the Help window minimised");
    QVERIFY(help->isVisible());
}

void tst_Accessibility::escapeCloses_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("Help window") << "Help";
    QTest::newRow("About box") << "AboutBox";
}

void tst_Accessibility::escapeCloses()
{
    QFETCH(QString, window);

    WindowFixture f;
    // A QPointer turns null when the window is deleted, which is what the QTRY below waits for.
    QPointer<TavixWindow> w = openWindow(f, window);
    QVERIFY(w);
    // Escape goes to the focused control if there is one, since that is where a user's key would
    // land; otherwise to the window.
    QWidget *target = focused(w) ? focused(w) : w.data();
    QTest::keyClick(target, Qt::Key_Escape);
    QTRY_VERIFY2(!w, "Escape left the window open");
    // Escape must close only its own window, leaving the Topics window open and visible.
    QVERIFY2(Window1::existing() && Window1::existing()->isVisible(),
             "Escape reached the Topics window too");
}

void tst_Accessibility::textFitsItsControl_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("Topics window") << "Window1";
    QTest::newRow("Specific Topic window") << "Window2";
    QTest::newRow("Help window") << "Help";
    QTest::newRow("About box") << "AboutBox";
    QTest::newRow("Self Test") << "selfTest";
    QTest::newRow("Update") << "updateWindow";
}

// Also run at twice the scale (QT_SCALE_FACTOR=2), where fonts are rendered
// anew for the device and a text that only just fitted could be cut off.
void tst_Accessibility::textFitsItsControl()
{
    QFETCH(QString, window);

    WindowFixture f;
    TavixWindow *w = openWindow(f, window);
    QVERIFY(w);

    for (const QLabel *label : w->content()->findChildren<QLabel *>()) {
        // boundingRect within the label's contents, using its alignment flags, gives the room its
        // text takes up there.
        const QRect room = label->contentsRect();
        const QSize needed =
            label->fontMetrics().boundingRect(room, int(label->alignment()), label->text()).size();
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(label->objectName() + " cuts off its text"));
    }
    for (const QPushButton *button : w->content()->findChildren<QPushButton *>()) {
        // Buttons without a caption have nothing to cut off.
        if (button->text().isEmpty())
            continue;
        const int frame = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        // The room left once the style's button margin is taken from both sides and 4 pixels from
        // the height.
        const QSize room = button->size() - QSize(2 * frame, 4);
        const QSize needed(button->fontMetrics().horizontalAdvance(button->text()),
                           button->fontMetrics().height());
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(button->objectName() + " cuts off its caption"));
    }
    for (const QLineEdit *field : w->content()->findChildren<QLineEdit *>()) {
        // A field lower than its minimum size hint would clip its text at the current font.
        QVERIFY2(field->minimumSizeHint().height() <= field->height(),
                 qPrintable(field->objectName() + " is too low for its font"));
    }
    // Windows without a menu bar skip this check. Otherwise the bar's preferred width must fit, or
    // menu titles would be hidden.
    if (w->menuWidget())
        QVERIFY(w->menuWidget()->sizeHint().width() <= w->width());
}

// Creates the application object and runs every private slot, once for each data row it has.
QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
