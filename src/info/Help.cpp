/*
 * Builds the Help window's text once, from a table of headings and paragraphs, together with the
 * ranges to colour, and shows it in an editable text area. The constructor loads the plain text.
 * Event_Open then runs TextArea1_Open, which paints the headings bold blue and the warning bold
 * red from the same shared build, so the ranges line up with the text. showHelpFrom places,
 * restores and raises the window. printHelpAndClose is also bound to the window's own Print Help
 * item; it prints the document and then closes the window, and closing deletes it.
 */
#include "info/Help.h"

#include "printing/Printing.h"
#include "widgets/MenuBars.h"
#include "widgets/Seams.h"

#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include <array>

namespace tavix {

namespace {

// A heading and its paragraph, held as views of string literals of static storage, so the views
// stay valid for the whole run.
struct Section
{
    QStringView heading;
    QStringView paragraph;
};

// The warning shown in red, inside the Specific Topic Window paragraph.
constexpr QStringView Warning = u"no tabs or carriage returns allowed";
// Index into Sections of the paragraph that holds Warning: 2 is "Specific Topic Window:".
constexpr int WarningSection = 2;

constexpr std::array<Section, 9> Sections{{
    {u"Introduction:",
     u"Tavix keeps track of Topics: anything you want to keep a simple table about, such as "
     u"your doctors, your medicines or the contractors who work on your home. Each Topic is "
     u"described by four parameters of your choice, the names of its columns."},
    {u"Topics Window:",
     u"The Topics window holds any number of Topics in a table of five columns: the Topic's "
     u"name and the names of up to four parameters. To add a Topic, type its name and its "
     u"parameter names into the fields below the table and click \"Add Topic\"; each field "
     u"takes at most 15 characters. To change a Topic, select its row, edit the fields and "
     u"click \"Update\". To remove a Topic with all its rows, select it and click \"Delete\", "
     u"then confirm; holding down the Shift key while clicking \"Delete\" deletes it at once, "
     u"without asking."},
    {u"Specific Topic Window:",
     u"Select a Topic's row and click \"Use\", or double-click the row, to close the Topics "
     u"window and open the Specific Topic window. Its title is the Topic's name and its table "
     u"has four columns named after the Topic's four parameters. Type a row into the four "
     u"fields below the table and click \"Add Row\"; the first field is the row's name, which "
     u"must be unique. Fields 1, 2 and 4 take at most 25 characters and field 3 at most 80, "
     u"with no tabs or carriage returns allowed: a tab or line break typed or pasted into a "
     u"field becomes a blank. \"Update\" and \"Delete\" work as in the Topics window, with the "
     u"same confirmation and the same Shift key. Click \"Topics\" to go back to the Topics "
     u"window."},
    {u"Examples:",
     u"Doctors: Name, Telephone, Address, Specialty. Medicines: Name, Dose, Instructions, "
     u"Prescribed by. Contractors: Name, Telephone, Work done, Cost. Put the longest "
     u"information in the third parameter, which holds up to 80 characters."},
    {u"Sorting:",
     u"Click the \"Sort\" heading of any column in either table to sort the rows by that "
     u"column, from A to Z or, clicked again, from Z to A. In the Topics window you can also "
     u"drag a row to a new place. With the keyboard, in the table that has the focus, Ctrl+1, "
     u"Ctrl+2 and so on sort by the first, second and further columns (pressed again, from Z "
     u"to A), and in the Topics window Alt+Up and Alt+Down move the selected row up or down. "
     u"The order you see is the order that is saved and printed."},
    {u"Printing:",
     u"\"Print Information\" in the File menu prints the table of the Topics window or of the "
     u"Specific Topic window. \"Print Help\" (Ctrl+P) in the File menu of the Topics window or "
     u"of this window prints this help text and then closes this window. The print dialog "
     u"lets you choose a printer, or \"Print to File (PDF)\" to make a PDF file."},
    {u"Window Sizing:",
     u"Drag the lower right corner of the Topics window or of the Specific Topic window to "
     u"make it taller or shorter. The width of both windows is fixed."},
    {u"Data:",
     u"Tavix keeps its data in the folder \"Tavix\" inside your preferences folder, normally "
     u"~/.config/Tavix: the Topics in tavixtopics.txt, the rows of each Topic in a file named "
     u"after it, and the positions and sizes of both windows in tavix.txt. Your Topics, their "
     u"rows and the windows' places are kept when you quit Tavix and are there again when you "
     u"start it."},
    {u"Icon Credit:",
     u"The Tavix icon was drawn for Tavix by its developers and is distributed with it."},
}};

// A range of the help text in UTF-16 units. setPlainText makes each line break one document
// position, so the same numbers are positions in the text area's document.
struct Emphasis
{
    int start;
    int length;
    QColor colour;
};

// The help text, and the ranges to emphasise as they fall in it.
struct HelpText
{
    QString text;
    QList<Emphasis> emphasis;
};

// A blank line joins the sections and a line break follows each heading. Each range is recorded at
// the text's length just before its part is appended. Example: "Introduction:" is 13 units, so its
// range is 0 to 13 and its paragraph starts at 14. The warning's start is its offset within the
// paragraph plus the text's length once its heading is in.
HelpText buildHelpText()
{
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);
    HelpText help;
    for (std::size_t i = 0; i < Sections.size(); ++i) {
        const Section &section = Sections[i];
        if (i > 0)
            help.text += u"\n\n";
        help.emphasis.append({int(help.text.size()), int(section.heading.size()), blue});
        help.text += section.heading;
        help.text += u'\n';
        if (i == WarningSection) {
            const qsizetype at = section.paragraph.indexOf(Warning);
            Q_ASSERT(at >= 0);
            help.emphasis.append({int(help.text.size() + at), int(Warning.size()), red});
        }
        help.text += section.paragraph;
    }
    return help;
}

// Built on first use and then shared, so the text loaded by the constructor and the ranges applied
// by TextArea1_Open come from one build.
const HelpText &helpText()
{
    static const HelpText help = buildHelpText();
    return help;
}

} // namespace

Help::Help() : TextArea1(new QTextEdit(content())), PushButton1(new QPushButton(content()))
{
    // Closing deletes the window, so any edits to the text go with it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Only a title, a system menu and a close button are requested, so no minimise or maximise
    // button is shown.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Tavix Help"));
    MenuBar2::instance()->attachTo(this);
    // Minimum and maximum are the same, so the content stays 560 by 285.
    const QSize size(560, 285);
    setContentSizeLimits(size, size);
    setContentSize(size);

    TextArea1->setObjectName(QStringLiteral("TextArea1"));
    // A 20-point margin all round: 20 + 520 + 20 = 560 wide, and 20 + 245 + 20 = 285 high.
    TextArea1->setGeometry(20, 20, 520, 245);
    TextArea1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Pasted text comes in plain: whatever markup it carried is not interpreted.
    TextArea1->setAcceptRichText(false);
    // Tab moves on to PushButton1, the only way to reach it.
    TextArea1->setTabChangesFocus(true);
    // The selection is not shown while the window is inactive.
    QPalette palette = TextArea1->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Inactive, QPalette::Text));
    TextArea1->setPalette(palette);
    TextArea1->setPlainText(helpText().text);

    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(599, 267, 20, 18);
    PushButton1->setAutoDefault(false);
    PushButton1->setDefault(false);
    // Strong focus is what lets Tab from TextArea1 land on the button.
    PushButton1->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(TextArea1, PushButton1);
    connect(PushButton1, &QPushButton::clicked, this, &Help::PushButton1_Action);
    // Neither control has a caption of its own to be announced by.
    TextArea1->setAccessibleName(windowTitle());
    PushButton1->setAccessibleName(QStringLiteral("Show Selection"));
    PushButton1->setAccessibleDescription(
        QStringLiteral("Tells where the selected text starts and how long it is"));

    // The window's own Print Help item runs printHelpAndClose, and Event_EnableMenuItems is what
    // turns that item on.
    registerMenuHandler(this, MenuItem::FilePrintHelp, &printHelpAndClose);
    registerEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
    closeOnEscape();
}

void Help::Event_Open()
{
    // Must follow the constructor's setPlainText, because the emphasis ranges are offsets into the
    // unedited built-in text.
    TextArea1_Open();
    // The Edit commands act on the text from the start.
    TextArea1->setFocus();
}

void Help::Event_EnableMenuItems()
{
    if (QAction *item = menuItem(this, MenuItem::FilePrintHelp))
        item->setEnabled(true);
}

void Help::TextArea1_Open()
{
    QTextDocument *document = TextArea1->document();
    // Styling is part of the text, not an edit the user could undo.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    for (const Emphasis &range : helpText().emphasis) {
        cursor.setPosition(range.start);
        cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        format.setForeground(range.colour);
        // Merging adds bold and colour while keeping the text's other character attributes.
        cursor.mergeCharFormat(format);
    }
    document->setUndoRedoEnabled(true);
    // Leaves the caret at the start with nothing selected, instead of the last coloured range
    // selected.
    cursor.setPosition(0);
    TextArea1->setTextCursor(cursor);
}

void Help::PushButton1_Action()
{
    // With nothing selected, start and end are both the caret, so Length is 0. Example: selecting
    // "Tavix" at the start of the first paragraph shows Start: 14 Length: 5.
    const QTextCursor cursor = TextArea1->textCursor();
    const int start = cursor.selectionStart();
    seams::messageBoxes().message(QStringLiteral("Start: ") + QString::number(start) +
                                  QStringLiteral(" Length: ") +
                                  QString::number(cursor.selectionEnd() - start));
}

bool showHelpFrom(int storedTop, int storedLeft)
{
    Help *help = Help::instance();
    const int available = seams::screen().availableHeight();
    // The menu bar is part of the window: the whole of it ends above the bottom.
    const int height = help->wholeHeight();
    // Example: with 800 points usable, a 340-point window and a stored top of 500, 340 + 500
    // exceeds 800, so the top becomes 800 - 340 - 20 = 440. With a stored top of 300 it is simply
    // 320.
    help->setTop(available < height + storedTop ? available - height - 20 : storedTop + 20);
    help->setLeft(storedLeft + 20);
    // show() and raise() leave a window minimised to the task bar where it is.
    help->setWindowState(help->windowState() & ~Qt::WindowMinimized);
    help->show();
    help->raise();
    // raise() brings the window to the front, and activateWindow() gives it the keyboard focus.
    help->activateWindow();
    return true;
}

bool printHelpAndClose()
{
    PrintHelpText([] { return Help::instance()->TextArea1->document(); });
    // The window deletes itself on close, so the printed text and any edits to it are gone once
    // this returns.
    if (Help *help = Help::existing())
        help->close();
    return true;
}

} // namespace tavix
