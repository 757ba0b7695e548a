/*
 * Shows one Topic's rows in a list over four entry fields and edits them through Add Row, Update
 * and Delete. The Topic and its captions come from Module1's shared MyTopic and CH1 to CH4, which
 * showTopic copies into the title and labels; m_rows holds the rows the list displays and
 * m_records reads and saves them through the kind recordFile builds. Event_Open places the window,
 * shows the Topic and loads the rows; offerOtherVersions then runs once the event loop turns.
 * Activating the window reloads rows another program changed, following the row being edited.
 * Topics saves and hides the window; closing it saves and quits.
 */
#include "records/Window2.h"

#include "core/Module1.h"
#include "core/RowTableModel.h"
#include "core/SyncCopies.h"
#include "info/Help.h"
#include "prefs/prefModule.h"
#include "printing/Printing.h"
#include "records/RecordFile.h"
#include "records/Window2Prefs.h"
#include "widgets/FileErrors.h"
#include "widgets/MenuBars.h"
#include "widgets/OtherVersions.h"
#include "widgets/Quit.h"
#include "widgets/RowListView.h"
#include "widgets/Seams.h"
#include "widgets/TypingLimit.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace tavix {

using Module1::CH1;
using Module1::CH2;
using Module1::CH3;
using Module1::CH4;
using Module1::MyTopic;

namespace {

// Screen readers name the list after the Topic and each entry field after the
// caption above it, which changes with the Topic.
void nameAfterCaptions(Window2 *w)
{
    const QString topic = w->windowTitle();
    // Before any Topic is shown the title is empty, so the list is called "Rows".
    w->LB1->setAccessibleName(topic.isEmpty() ? QStringLiteral("Rows") : topic);
    nameAfterLabel(w->TextField1, w->Label5, QStringLiteral("Field 1"));
    nameAfterLabel(w->TextField2, w->Label6, QStringLiteral("Field 2"));
    nameAfterLabel(w->TextField3, w->Label7, QStringLiteral("Field 3"));
    nameAfterLabel(w->TextField4, w->Label8, QStringLiteral("Field 4"));
}

// The lambdas read MyTopic each time they are called, so one kind follows whichever Topic the
// window shows.
DocumentFile::Kind recordFile(std::function<void(RowTable)> showMerged)
{
    return {
        [] { return recordFilePath(MyTopic); },
        &loadRecordsAt,
        &saveRecordsAt,
        &knownTopicNames,
        [] { return MyTopic; },
        QStringLiteral("It could not be read when the Topic was opened, so it was left as it is."),
        std::move(showMerged),
    };
}

} // namespace

// m_records is built from m_rows, so m_rows must be declared before m_records in the class.
Window2::Window2()
    : m_rows(new RowTableModel(RecordColumns, false, this)),
      m_records(m_rows, recordFile([this](RowTable rows) {
                    // Rows merged from another version replace the list through
                    // showRowsFromElsewhere, which keeps the edited row in view where it still
                    // exists.
                    showRowsFromElsewhere([&] { LB1->replaceRowsKeepingView(std::move(rows)); });
                }))
{
    // The window is deleted once closed; offerOtherVersions guards against that with a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Window2"));
    // The other windows' saves of the preferences read this window's size:
    // once it is closed they would write the size it opened with.
    setClosesLast(true);
    // A document window with a close box and no minimise or zoom button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    MenuBar3::instance()->attachTo(this);
    setContentSize(QSize(800, 256));
    setContentSizeLimits(QSize(MinimumWidth, MinimumHeight), QSize(MaximumWidth, MaximumHeight));

    QFont bold = font();
    bold.setBold(true);
    QFont fieldFont = bold;
    // A pixel size keeps the entry text the same size whatever the screen's resolution.
    fieldFont.setPixelSize(12);

    const auto label = [&](const char *name, const char *text, QRect geometry) {
        return addLabel(name, QString::fromLatin1(text), geometry, bold, Qt::AlignCenter);
    };
    const auto field = [&](const char *name, QRect geometry, int maxLength) {
        QLineEdit *f = addField(name, geometry, maxLength);
        f->setFont(fieldFont);
        f->setAlignment(Qt::AlignLeft);
        return f;
    };
    const auto button = [&](const char *name, const char *text, QRect geometry) {
        return addButton(name, QString::fromLatin1(text), geometry, bold);
    };

    Label1 = label("Label1", "Col 1", {20, 8, 189, 20});
    Label2 = label("Label2", "Col 2", {211, 8, 189, 20});
    Label3 = label("Label3", "Col 3", {401, 8, 189, 20});
    Label4 = label("Label4", "Col 4", {591, 8, 189, 20});
    LB1 = new RowListView(m_rows, content());
    LB1->setObjectName(QStringLiteral("LB1"));
    LB1->setGeometry(20, 28, 760, 98);
    Label5 = label("Label5", "Col 1", {18, 138, 188, 20});
    Label6 = label("Label6", "Col 2", {211, 138, 187, 20});
    Label7 = label("Label7", "Col 3", {402, 138, 188, 20});
    Label8 = label("Label8", "Col 4", {593, 138, 187, 20});
    // Fields 1, 2 and 4 take at most 25 characters each.
    TextField1 = field("TextField1", {18, 158, 188, 22}, 25);
    TextField2 = field("TextField2", {210, 158, 188, 22}, 25);
    // A plain text edit has no maxLength; TypingLimit sets its limit below.
    TextField3 = new QPlainTextEdit(content());
    TextField3->setObjectName(QStringLiteral("TextField3"));
    TextField3->setGeometry(402, 158, 188, 66);
    TextField3->setFont(fieldFont);
    TextField3->setTabChangesFocus(true);
    TextField3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Wraps long text inside the area rather than scrolling sideways.
    TextField3->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TextField4 = field("TextField4", {594, 158, 188, 22}, 25);
    AddRow = button("AddRow", "Add Row", {18, 202, 100, 20});
    MyUpdate = button("MyUpdate", "Update", {138, 202, 100, 20});
    MyDelete = button("MyDelete", "Delete", {258, 202, 100, 20});
    // Lies beyond the right edge of the fixed 800-point width, so it is never seen.
    FocusHere = field("FocusHere", {826, 28, 25, 22}, 0);
    // Also hidden from screen readers; it takes focus after an update so that no visible field
    // keeps it.
    hideFromScreenReaders(FocusHere);
    ShowTopics = button("ShowTopics", "Topics", {678, 202, 100, 20});
    Label9 = label("Label9", "(no carriage returns)", {402, 224, 188, 20});
    QPalette red = Label9->palette();
    red.setColor(QPalette::WindowText, QColor(0xFF, 0x02, 0x14));
    Label9->setPalette(red);
    // The red warning is read out as the text area's description.
    TextField3->setAccessibleDescription(Label9->text());
    // Default names for now; showTopic renames the list and fields once the Topic's captions are
    // set.
    nameAfterCaptions(this);

    // The text area holds typing to 80 characters, like the fields' own limits.
    TypingLimit::install(TextField3, TextArea3MaxLength);

    // The list grows with the window's height while everything below it keeps its distance from
    // the bottom edge.
    lockToTopAndBottom(LB1);
    for (QWidget *w : std::initializer_list<QWidget *>{Label5, Label6, Label7, Label8, TextField1,
                                                       TextField2, TextField3, TextField4, AddRow,
                                                       MyUpdate, MyDelete, ShowTopics, Label9})
        lockToBottom(w);

    // FocusHere sits between Delete and Topics in the tab order.
    setTabOrderChain({LB1, TextField1, TextField2, TextField3, TextField4, AddRow, MyUpdate,
                      MyDelete, FocusHere, ShowTopics});

    // Choosing a row copies its four cells into the fields.
    connect(LB1, &RowListView::selectionChangedTo, this, [this] { LB1_Change(); });
    connect(AddRow, &QPushButton::clicked, this, [this] { AddRow_Action(); });
    connect(MyUpdate, &QPushButton::clicked, this, [this] { MyUpdate_Action(); });
    connect(MyDelete, &QPushButton::clicked, this, [this] { MyDelete_Action(); });
    connect(ShowTopics, &QPushButton::clicked, this, [this] { ShowTopics_Action(); });
    // Quit is at hand in every window, as in the Topics window's File menu,
    // though this window's menus do not show it. Here it ends the program as
    // the close box does.
    auto *quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this);
    // Closing runs closeEvent, which saves and quits.
    connect(quit, &QShortcut::activated, this, [this] { close(); });
    AddMenuHandlers();
}

void Window2::AddMenuHandlers()
{
    // Help opens at the position kept in the preferences for this window.
    registerMenuHandler(this, MenuItem::HelpShowHelp, [] {
        return showHelpFrom(prefModule::Window2Top, prefModule::Window2Left);
    });
    registerMenuHandler(this, MenuItem::FilePrintInformation, [this] {
        PrintSpecificTopicInformation();
        return true;
    });
    // The desktop's help key does what "Show Help" does.
    addCommandKey(this, QKeySequence::HelpContents, MenuItem::HelpShowHelp);
}

void Window2::PrintSpecificTopicInformation()
{
    // The titles are those the labels show, which showTopic took from CH1 to CH4; CH3 also goes as
    // the third column's name.
    tavix::PrintSpecificTopicInformation(
        m_rows->rows(), MyTopic, {Label1->text(), Label2->text(), Label3->text(), Label4->text()},
        CH3);
}

void Window2::Event_Open()
{
    const QRect geometry = window2OpeningGeometry(menuBarHeight());
    setTop(geometry.top());
    setLeft(geometry.left());
    setWidth(geometry.width());
    setHeight(geometry.height());
    // Captions are set before the rows are read, so the window shows the Topic it loads.
    showTopic();
    LoadTavix();
}

void Window2::showTopic()
{
    setWindowTitle(MyTopic);
    Label1->setText(CH1);
    Label5->setText(CH1);
    Label2->setText(CH2);
    Label6->setText(CH2);
    Label3->setText(CH3);
    Label7->setText(CH3);
    Label4->setText(CH4);
    Label8->setText(CH4);
    nameAfterCaptions(this);
}

void Window2::showRecords(bool keepingView)
{
    // A reload from elsewhere keeps the list's scroll and selection; opening replaces the model's
    // rows whole.
    m_records.read([&](RowTable rows) {
        if (keepingView)
            LB1->replaceRowsKeepingView(std::move(rows));
        else
            m_rows->setRows(std::move(rows));
    });
}

void Window2::LoadTavix()
{
    showRecords(false);
    clearFields();
    update();
    // Asked once the window shows the rows, and once for the two loads of a first "Use".
    if (!m_offerPending) {
        m_offerPending = true;
        // A zero timer runs after the window is shown; a second LoadTavix before it fires
        // schedules no second offer.
        QTimer::singleShot(0, this, [this] { offerOtherVersions(); });
    }
}

void Window2::offerOtherVersions()
{
    // Cleared first, so a later load may ask again.
    m_offerPending = false;
    const QString topic = MyTopic;
    // Nothing is offered for a hidden or closed window, an unusable name, or rows that did not
    // read well.
    if (!isVisible() || isClosed() || !isUsableTopicName(topic) || !m_records.readWell())
        return;
    // The window deletes itself on close, so the still-wanted check must not reach through a
    // dangling pointer.
    const QPointer<Window2> self(this);
    const OtherVersions versions{
        recordFilePath(topic),
        knownTopicNames(),
        QStringLiteral("\"") + topic + QStringLiteral("\""),
        QStringLiteral("rows"),
        QStringLiteral("this Topic"),
        [](const QString &path) { return loadRecordsAt(path); },
        [this](const RowTable &version) { return rowsMissingFrom(m_rows->rows(), version); },
        [this](const RowTable &rows) {
            m_rows->appendRows(rows);
            SaveTavix();
            // Rows taken from another version are saved at once; true once m_records holds no
            // unsaved changes of its own.
            return !m_records.holdsOwnChanges();
        },
        [self, topic] {
            // The offer holds only while this same window is open and visible and still shows the
            // Topic it was made for.
            return self && !self->isClosed() && self->isVisible() && MyTopic == topic;
        },
    };
    versions.offer();
}

bool Window2::event(QEvent *event)
{
    // Coming back to the window checks the record file for another program's changes.
    if (event->type() == QEvent::WindowActivate)
        reloadIfChangedElsewhere();
    return TavixWindow::event(event);
}

void Window2::reloadIfChangedElsewhere()
{
    if (!isVisible() || !isUsableTopicName(MyTopic) || !m_records.changedElsewhereOnly())
        return;
    showRowsFromElsewhere([this] { showRecords(true); });
}

void Window2::showRowsFromElsewhere(const std::function<void()> &replace)
{
    // The row being edited is noted before the rows change and looked for afterwards; when it is
    // gone, selection and fields are cleared so they show no stale row.
    m_edited.remember(*m_rows, LB1->ListIndex());
    replace();
    if (!m_edited.follow(*m_rows, LB1->ListIndex())) {
        LB1->setListIndex(-1);
        clearFields();
    }
}

void Window2::SaveTavix()
{
    m_records.save();
}

QStringList Window2::fieldTexts() const
{
    // Read through TypingLimit, which also holds the text area's limit.
    return {TypingLimit::text(TextField1), TypingLimit::text(TextField2),
            TypingLimit::text(TextField3), TypingLimit::text(TextField4)};
}

void Window2::clearFields()
{
    // Forgets the edited row, so a later clash check has nothing to compare.
    m_edited.reset();
    TextField1->clear();
    TextField2->clear();
    TextField3->clear();
    TextField4->clear();
}

void Window2::LB1_Change()
{
    // A cleared selection leaves the fields as they are.
    const int row = LB1->ListIndex();
    if (row < 0)
        return;
    // Resets before filling, so the fields' new text counts as the row's own.
    m_edited.reset();
    TypingLimit::setText(TextField1, m_rows->cellText(row, 0));
    TypingLimit::setText(TextField2, m_rows->cellText(row, 1));
    TypingLimit::setText(TextField3, m_rows->cellText(row, 2));
    TypingLimit::setText(TextField4, m_rows->cellText(row, 3));
}

void Window2::AddRow_Action()
{
    // The first field names the row and must be unique in column 0; an empty or existing name
    // empties all fields.
    const QString name = fieldTexts().constFirst();
    if (name.isEmpty()) {
        seams::messageBoxes().message(
            QStringLiteral("The Row must have a name and the name must be unique!"));
        clearFields();
        TextField1->setFocus();
        return;
    }
    if (m_rows->rows().findRow(0, name) >= 0) {
        seams::messageBoxes().message(
            QStringLiteral("Sorry, that name already exists!  Try another name."));
        clearFields();
        TextField1->setFocus();
        return;
    }
    // The rows are not saved here.
    m_rows->appendRow(fieldTexts());
    LB1->setListIndex(-1);
    // The new row is shown, so the user sees it was added.
    LB1->scrollToRow(m_rows->rowCount() - 1);
    clearFields();
    TextField1->setFocus();
}

void Window2::MyUpdate_Action()
{
    const int row = LB1->ListIndex();
    // Needs both a chosen row and a non-empty first field.
    if (TextField1->text().isEmpty() || row < 0) {
        seams::messageBoxes().message(QStringLiteral("First, click on a row to update!"));
        return;
    }
    // Where another program changed what the user typed over, that is said.
    if (seams::messageBoxes().confirm(
            m_edited.clashes()
                ? QStringLiteral("Are you sure that you want to replace another program's "
                                 "changes to this row with yours?")
                : QStringLiteral("Are you sure that you want to make this change?")))
        m_rows->setRowTexts(row, fieldTexts());
    // Confirmed or not, selection and fields are cleared and focus goes to the hidden FocusHere.
    LB1->setListIndex(-1);
    clearFields();
    FocusHere->setFocus();
}

void Window2::MyDelete_Action()
{
    const int row = LB1->ListIndex();
    if (TextField1->text().isEmpty() || row < 0) {
        seams::messageBoxes().message(QStringLiteral("First, click on a row to delete!"));
        return;
    }
    // Kept so the list returns to the same place after deselecting or removing the row.
    const int scroll = LB1->ScrollPosition();
    // Holding Shift deletes without asking.
    if (!seams::keyboard().shiftDown() && !seams::messageBoxes().confirm(QStringLiteral(
                                              "Are you sure that you want to delete this row?"))) {
        LB1->setListIndex(-1);
        clearFields();
        LB1->setScrollPosition(scroll);
        return;
    }
    m_rows->removeRowAt(row);
    LB1->setListIndex(-1);
    clearFields();
    // Deletion is saved at once.
    SaveTavix();
    LB1->setScrollPosition(scroll);
}

void Window2::ShowTopics_Action()
{
    // What the user typed stays in this window until it is saved or given up.
    m_records.saveBeforeLeaving();
    // The Topic is cleared before topicsWanted goes out; hiding rather than closing skips
    // closeEvent's save and quit.
    Module1::clearTopic();
    emit topicsWanted();
    hide();
}

void Window2::closeEvent(QCloseEvent *event)
{
    // The quit it ends with closes other windows, which save the preferences too.
    const OneReportPerFile oneReportPerFile;
    // Each window saves once, however often it is asked to close.
    if (!isClosed())
        Event_Close();
    // The close always goes ahead, and the window is then deleted.
    event->accept();
}

void Window2::Event_Close()
{
    // Rows and preferences are saved before quitApplication is called.
    m_records.saveBeforeLeaving();
    savePrefs();
    quitApplication(0);
}

} // namespace tavix
