/*
 * Checks the Help window: its fixed size and menu bar, the nine sections of its built-in text and
 * exactly which ranges are bold or coloured, where it opens relative to the place it is shown
 * from, the selection report behind its out-of-sight button, Print Help closing it, and the Edit
 * items. init gives each test a fresh TestDataFolder and FakeSeams, and cleanup first waits until
 * the Help window is gone and only then drops them. Emphasis is compared as text: both helpers
 * describe each range as one line, so a mismatch prints the two lists.
 */
#include "info/Help.h"

#include "widgets/MenuBars.h"

#include "FakeSeams.h"
#include "TestDataFolder.h"
#include "WindowEdges.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace tavix;

namespace {

// The nine headings in text order, each matched against a whole block's text.
const QStringList Headings{
    "Introduction:",  "Topics Window:", "Specific Topic Window:",
    "Examples:",      "Sorting:",       "Printing:",
    "Window Sizing:", "Data:",          "Icon Credit:",
};
const QString Warning = "no tabs or carriage returns allowed";

// Gives lines such as 0+13 bold #0000ff "Introduction:", so expected and actual ranges compare as
// strings and a failure shows the characters concerned.
QString describeRange(const QString &text, int start, int length, const QString &style)
{
    return QString("%1+%2 %3 \"%4\"").arg(start).arg(length).arg(style, text.mid(start, length));
}

// The ranges the text itself calls for: every heading line and the warning
// in the Specific Topic Window paragraph.
QStringList expectedEmphasis(const QTextDocument *document)
{
    const QString text = document->toPlainText();
    QStringList ranges;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A block's length counts its closing separator, hence length - 1 to cover just the
        // heading.
        if (Headings.contains(block.text()))
            ranges << describeRange(text, block.position(), block.length() - 1, "bold #0000ff");
        // The red warning is looked for only in the paragraph right after the Specific Topic
        // Window heading, so the same phrase elsewhere is expected to stay unstyled.
        if (block.previous().text() == "Specific Topic Window:") {
            const int at = block.text().indexOf(Warning);
            if (at >= 0)
                ranges << describeRange(text, block.position() + at, Warning.size(),
                                        "bold #ff0000");
        }
    }
    return ranges;
}

// Every run of characters that is bold or has a colour of its own, as laid down.
QStringList actualEmphasis(const QTextDocument *document)
{
    const QString text = document->toPlainText();
    QStringList ranges;
    // runStart -1 means no run is open; runEnd is one past the open run's last character.
    int runStart = -1;
    int runEnd = -1;
    QString runStyle;
    const auto flush = [&] {
        if (runStart >= 0)
            ranges << describeRange(text, runStart, runEnd - runStart, runStyle);
        runStart = -1;
    };
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QStringList style;
            // Bold is any weight above normal, and a colour counts only where the fragment sets a
            // foreground brush itself, so plain text gets an empty style.
            if (format.fontWeight() > QFont::Normal)
                style << "bold";
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                style << format.foreground().color().name();
            const QString joined = style.join(' ');
            // A run ends at an unstyled fragment, a change of style or a gap, so adjacent
            // fragments of one style merge: bold blue fragments at 0+5 and 5+8 give one 0+13
            // range. A block's separator always leaves such a gap, so no run crosses a line.
            if (joined.isEmpty() || joined != runStyle || fragment.position() != runEnd)
                flush();
            if (!joined.isEmpty()) {
                if (runStart < 0)
                    runStart = fragment.position();
                runEnd = fragment.position() + fragment.length();
                runStyle = joined;
            }
        }
    }
    // Closes a run that reaches the end of the text.
    flush();
    return ranges;
}

// The Help window deletes itself on close, so this waits for the deletion, not just the close,
// before the next test asks for existing() or instance().
void waitUntilHelpIsGone()
{
    if (Help *help = Help::existing())
        help->close();
    QTRY_VERIFY2(!Help::existing(), "the closed Help window was not destroyed");
}

} // namespace

class tst_Help : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAndControls();
    void textHasTheNineSections();
    void emphasisCoversExactlyHeadingsAndWarning();
    void opensWithNothingSelectedAndNothingToUndo();
    void reopeningShowsTheBuiltInText();
    void placement_data();
    void placement();
    void showingAgainMovesTheSameWindow();
    void selectionReport_data();
    void selectionReport();
    void selectionReportInRealMessageBox();
    void printHelpClosesTheWindow();
    void printHelpShortcutInTheHelpWindow();
    void enablingEventEnablesPrintHelp();
    void editItemsActOnTheText();

private:
    // Held by pointer so init can build them afresh and cleanup can drop them after the Help
    // window is gone.
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<FakeSeams> m_fake;
};

void tst_Help::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_fake = std::make_unique<FakeSeams>();
}

void tst_Help::cleanup()
{
    waitUntilHelpIsGone();
    m_fake.reset();
    m_folder.reset();
}

void tst_Help::windowAndControls()
{
    Help *help = Help::instance();
    QVERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), "Tavix Help");
    QCOMPARE(QSize(help->Width(), help->Height()), QSize(560, 285));
    QCOMPARE(help->minimumSize(), help->maximumSize());
    QVERIFY(!(help->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(help->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(help->testAttribute(Qt::WA_DeleteOnClose));

    // Its bar is MenuBar2: Print Help and the Edit menu, nothing of the others.
    QCOMPARE(menuItem(help, "FilePrintHelp"), MenuBar2::instance()->item("FilePrintHelp"));
    QCOMPARE(menuItem(help, "EditSelectAll"), MenuBar2::instance()->item("EditSelectAll"));
    QCOMPARE(menuItem(help, "FilePrintInformation"), nullptr);
    QCOMPARE(menuItem(help, "HelpShowHelp"), nullptr);

    QTextEdit *text = help->findChild<QTextEdit *>("TextArea1");
    QCOMPARE(text, help->TextArea1);
    QCOMPARE(text->geometry(), QRect(20, 20, 520, 245));
    QVERIFY(!text->isReadOnly());
    QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    QPushButton *button = help->findChild<QPushButton *>("PushButton1");
    QCOMPARE(button, help->PushButton1);
    // x 599 lies beyond the 560-wide content, outside the area shown; selectionReport reaches the
    // button with Tab.
    QCOMPARE(button->geometry(), QRect(599, 267, 20, 18));
    QVERIFY2(button->x() >= help->content()->width(), "PushButton1 can be seen");
    QVERIFY(button->text().isEmpty());
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
}

void tst_Help::textHasTheNineSections()
{
    const QTextDocument *document = Help::instance()->TextArea1->document();
    QStringList shape;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        shape << block.text();

    // Heading, one paragraph, an empty line; the last section ends the text.
    QCOMPARE(shape.size(), 9 * 3 - 1);
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(shape.at(3 * i), Headings.at(i));
        // Over 40 characters marks a real paragraph rather than a stray short line.
        QVERIFY2(shape.at(3 * i + 1).size() > 40, qPrintable(Headings.at(i) + " has no paragraph"));
        QVERIFY2(!shape.at(3 * i + 1).endsWith(':'),
                 qPrintable(Headings.at(i) + " is followed by another heading"));
        if (i < 8)
            QCOMPARE(shape.at(3 * i + 2), "");
    }
    QCOMPARE(shape.last(),
             "The Tavix icon was drawn for Tavix by its developers and is distributed with it.");

    // Written for this platform: Ctrl, not the Mac's Command key.
    const QString text = document->toPlainText();
    QVERIFY2(!text.contains("Cmd") && !text.contains("Command"), "Mac key names in the help");
    QVERIFY(text.contains("Ctrl+P"));
    QVERIFY(text.contains("~/.config/Tavix"));
}

void tst_Help::emphasisCoversExactlyHeadingsAndWarning()
{
    const QTextDocument *document = Help::instance()->TextArea1->document();
    const QStringList expected = expectedEmphasis(document);
    // Nine headings plus the one warning, which comes fourth because its paragraph follows the
    // third heading.
    QCOMPARE(expected.size(), 10);
    QVERIFY2(expected.at(3).contains("#ff0000 \"" + Warning + "\""), qPrintable(expected.at(3)));

    const QStringList actual = actualEmphasis(document);
    // Whole-list equality also fails on emphasis anywhere else, such as bold spilling past a
    // heading's colon.
    QVERIFY2(actual == expected,
             qPrintable("emphasised:\n" + actual.join('\n') + "\nwanted:\n" + expected.join('\n')));
}

void tst_Help::opensWithNothingSelectedAndNothingToUndo()
{
    QTextEdit *text = Help::instance()->TextArea1;
    QCOMPARE(text->textCursor().position(), 0);
    QVERIFY(!text->textCursor().hasSelection());
    // Undoing must not strip the styling.
    QVERIFY(!text->document()->isUndoAvailable());
}

void tst_Help::reopeningShowsTheBuiltInText()
{
    Help *help = Help::instance();
    const QString builtIn = help->TextArea1->toPlainText();
    const QStringList emphasis = actualEmphasis(help->TextArea1->document());

    // Select All then typing replaces the whole text, so the reopened window has to rebuild text
    // and styling rather than keep the edit.
    QVERIFY(dispatchMenuCommand(help, "EditSelectAll"));
    help->TextArea1->setFocus();
    QTest::keyClicks(help->TextArea1, "my own notes");
    QCOMPARE(help->TextArea1->toPlainText(), "my own notes");

    waitUntilHelpIsGone();
    // A failed check inside waitUntilHelpIsGone returns only from that helper, so the test stops
    // here itself.
    if (QTest::currentTestFailed())
        return;
    help = Help::instance();
    QCOMPARE(help->TextArea1->toPlainText(), builtIn);
    QCOMPARE(actualEmphasis(help->TextArea1->document()), emphasis);
    QCOMPARE(help->TextArea1->textCursor().position(), 0);
}

void tst_Help::placement_data()
{
    QTest::addColumn<int>("storedTop");
    QTest::addColumn<int>("storedLeft");
    // The usable height left under the whole Help window, menu bar included,
    // put at the opener's top.
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("lifted");

    QTest::newRow("tall screen") << 100 << 50 << 600 << false;
    QTest::newRow("exactly fits") << 100 << 50 << 0 << false;
    QTest::newRow("one point short") << 100 << 50 << -1 << true;
    QTest::newRow("opener near the bottom") << 700 << 300 << -200 << true;
    QTest::newRow("opener at the origin") << 0 << 0 << 300 << false;
}

void tst_Help::placement()
{
    QFETCH(int, storedTop);
    QFETCH(int, storedLeft);
    QFETCH(int, room);
    QFETCH(bool, lifted);

    // The menu bar sits inside the window, above the 285 points of content.
    const int whole = Help::instance()->geometry().height();
    QVERIFY2(whole > 285, "the Help window shows no menu bar of its own");
    // The screen is made room points taller than the whole window set at the opener's top; with
    // top 100 and room -1 it is one point shorter than 100 plus the window's height.
    m_fake->screenHeight = storedTop + whole + room;
    QVERIFY(showHelpFrom(storedTop, storedLeft));
    Help *help = Help::existing();
    QVERIFY(help);
    QCOMPARE(help->Height(), 285);
    QVERIFY(help->isVisible());
    // A lifted window must end 20 points above the screen bottom; otherwise it opens 20 below the
    // opener's top, and in every row 20 right of its left.
    if (lifted)
        verifyWindowEndsAt(help, m_fake->screenHeight - 20);
    else
        QCOMPARE(help->Top(), storedTop + 20);
    QCOMPARE(help->Left(), storedLeft + 20);
    QTRY_VERIFY2(help->isActiveWindow(), "the Help window was not brought to the front");
}

void tst_Help::showingAgainMovesTheSameWindow()
{
    m_fake->screenHeight = 1000;
    QVERIFY(showHelpFrom(100, 100));
    Help *first = Help::existing();
    // Edited and moved so the second call shows it reuses this window: text kept, place reset to
    // 220, 320 from the opener at 200, 300.
    first->TextArea1->setPlainText("edited");
    first->setTop(500);

    QVERIFY(showHelpFrom(200, 300));
    QCOMPARE(Help::existing(), first);
    QCOMPARE(first->Top(), 220);
    QCOMPARE(first->Left(), 320);
    QCOMPARE(first->TextArea1->toPlainText(), "edited");

    int helpWindows = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        helpWindows += qobject_cast<Help *>(widget) ? 1 : 0;
    QCOMPARE(helpWindows, 1);
}

void tst_Help::selectionReport_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("report");

    QTest::newRow("nothing selected") << 0 << 0 << "Start: 0 Length: 0";
    QTest::newRow("insertion point") << 42 << 42 << "Start: 42 Length: 0";
    QTest::newRow("forward") << 5 << 12 << "Start: 5 Length: 7";
    // Start is the smaller of anchor and position and Length their distance, so the backward row
    // 300 to 131 reports 131 and 169.
    QTest::newRow("backward") << 300 << 131 << "Start: 131 Length: 169";
}

void tst_Help::selectionReport()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, report);

    Help *help = Help::instance();
    // focusWidget() is set only in the active window, so the Tab check below needs the window
    // active first.
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTextCursor cursor = help->TextArea1->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    help->TextArea1->setTextCursor(cursor);

    // The button is out of sight: Tab from the text reaches it, Space presses it.
    help->TextArea1->setFocus();
    QTest::keyClick(help->TextArea1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), help->PushButton1);
    QTest::keyClick(help->PushButton1, Qt::Key_Space);
    QCOMPARE(m_fake->messages, QStringList{report});
}

void tst_Help::selectionReportInRealMessageBox()
{
    // Without the fakes the real QMessageBox shows and its modal loop blocks click(), so a
    // zero-delay timer queued beforehand reads the box and presses OK from inside that loop.
    m_fake.reset();
    Help *help = Help::instance();
    QTextCursor cursor = help->TextArea1->textCursor();
    cursor.setPosition(14);
    cursor.setPosition(19, QTextCursor::KeepAnchor);
    help->TextArea1->setTextCursor(cursor);

    QString shown;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown = box->text();
        QCOMPARE(box->textFormat(), Qt::PlainText);
        box->button(QMessageBox::Ok)->click();
    });
    help->PushButton1->click();
    QCOMPARE(shown, "Start: 14 Length: 5");
}

void tst_Help::printHelpClosesTheWindow()
{
    Help *help = Help::instance();
    // Print Help from the Help window's own menu must close it; printHelpAndClose starts the same
    // action with no Help window open.
    QVERIFY(dispatchMenuCommand(help, "FilePrintHelp"));
    QTRY_VERIFY2(!Help::existing(), "Print Help left the Help window open");

    // From elsewhere, with no Help window open: none is left behind.
    QVERIFY(printHelpAndClose());
    QTRY_VERIFY(!Help::existing());
}

void tst_Help::printHelpShortcutInTheHelpWindow()
{
    Help *help = Help::instance();
    QVERIFY(QTest::qWaitForWindowActive(help));
    help->TextArea1->setFocus();
    // Ctrl+P typed into the text must reach Print Help rather than be taken by the text edit.
    QTest::keyClick(help->TextArea1, Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY2(!Help::existing(), "Ctrl+P in the Help window did not print and close it");
}

void tst_Help::enablingEventEnablesPrintHelp()
{
    Help *help = Help::instance();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QAction *printHelp = menuItem(help, "FilePrintHelp");
    // Disabled by hand so only the File menu's enabling step can turn it back on.
    printHelp->setEnabled(false);

    auto *bar = qobject_cast<QMenuBar *>(help->menuWidget());
    QAction *fileMenu = menuItem(help, "FileMenu");
    // A real click on the File title opens the menu, which is what runs that step.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu).center());
    QTRY_VERIFY(fileMenu->menu()->isVisible());
    QVERIFY2(printHelp->isEnabled(), "opening the File menu left Print Help disabled");
    // Escape closes the menu again before cleanup.
    QTest::keyClick(fileMenu->menu(), Qt::Key_Escape);
    QTRY_VERIFY(!fileMenu->menu()->isVisible());
}

void tst_Help::editItemsActOnTheText()
{
    Help *help = Help::instance();
    help->TextArea1->setFocus();
    QVERIFY(dispatchMenuCommand(help, "EditSelectAll"));
    QCOMPARE(help->TextArea1->textCursor().selectedText().size(),
             help->TextArea1->toPlainText().size());
    // After Select All, EditClear empties the text and EditUndo must bring it back, so both items
    // work on TextArea1.
    QVERIFY(dispatchMenuCommand(help, "EditClear"));
    QVERIFY(help->TextArea1->toPlainText().isEmpty());
    QVERIFY(dispatchMenuCommand(help, "EditUndo"));
    QVERIFY(help->TextArea1->toPlainText().startsWith("Introduction:"));
}

QTEST_MAIN(tst_Help)
#include "tst_help.moc"
