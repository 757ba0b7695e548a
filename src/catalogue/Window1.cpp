/*
 * Builds the Topics window: LB1 shows a five-column model of the catalogue's Topics, five fields
 * edit one Topic, and buttons add, update, delete, use and quit. m_catalogue is given the
 * catalogue's path, loader, saver and a callback for text loaded from elsewhere. The window reads
 * it at open, rereads it on activation when changedElsewhereOnly() says so, and saves it on
 * delete, on Use and on close. m_edited remembers the selected row across rereads so the fields
 * follow it or are cleared. Moves and resizes record the geometry in prefModule's shared values,
 * and savePrefs writes them at close.
 */
#include "catalogue/Window1.h"

#include "catalogue/CatalogueFile.h"
#include "core/DataFolder.h"
#include "core/Module1.h"
#include "core/RowTableModel.h"
#include "info/AboutBox.h"
#include "info/Help.h"
#include "prefs/prefModule.h"
#include "printing/Printing.h"
#include "records/RecordFile.h"
#include "records/Window2.h"
#include "records/Window2Prefs.h"
#include "update/selfTest.h"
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
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>

namespace tavix {

using namespace prefModule;

namespace {

// The Specific Topic window, made when there is none. Its "Topics" button
// brings a new Topics window back.
Window2 *topicWindow()
{
    // Holds the last window connected. The check connects each new Specific Topic window once, and
    // the QPointer turns null when that window is destroyed.
    static QPointer<Window2> comesBack;
    Window2 *window = Window2::instance();
    if (comesBack != window) {
        comesBack = window;
        // The window is the connection's context, so the connection ends with it.
        QObject::connect(window, &Window2::topicsWanted, window,
                         [] { Window1::instance()->show(); });
    }
    return window;
}

} // namespace

Window1::Window1()
    : m_topics(new RowTableModel(CatalogueColumns, true, this)),
      m_catalogue(m_topics,
                  {
                      &catalogueFilePath,
                      [](const QString &, FileStamp *stamp) { return loadCatalogue(stamp); },
                      [](const QString &, const RowTable &topics, const FileStamp &onDisk) {
                          // The path argument is ignored; loadCatalogue and saveCatalogue find the
                          // file themselves.
                          return saveCatalogue(topics, onDisk);
                      },
                      [this] { return topicNames(); },
                      [] { return QStringLiteral("tavixtopics"); },
                      QStringLiteral("It could not be read when the window opened, "
                                     "so it was left as it is."),
                      [this](RowTable topics) {
                          // Text read from elsewhere goes through showTopicsFromElsewhere, so the
                          // row being edited is followed or the fields are cleared.
                          showTopicsFromElsewhere(
                              [&] { LB1->replaceRowsKeepingView(std::move(topics)); });
                      },
                      Names::Unique,
                  })
{
    // The record files tell one Topic's file from another's by the names the
    // catalogue holds.
    setTopicNamesSource(&catalogueTopicNames);
    // The object is deleted after it closes, which is why callbacks that may run later hold a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(QStringLiteral("Topics Window"));
    // An ordinary document window without close, minimise and zoom buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // Attached before the sizes are set, because setContentSize and setContentSizeLimits add the
    // bar height they find at that moment.
    MenuBar1::instance()->attachTo(this);
    setContentSize(QSize(600, 280));
    // The width is held at 600, and only the height can change.
    setContentSizeLimits(QSize(600, 280), QSize(600, 10000));

    QFont bold = font();
    bold.setBold(true);
    const auto label = [&](const char *name, const char *text, QRect geometry) {
        return addLabel(name, QString::fromLatin1(text), geometry, bold, Qt::AlignCenter);
    };
    const auto field = [&](const char *name, QRect geometry, int maxLength) {
        return addField(name, geometry, maxLength);
    };
    const auto button = [&](const char *name, const char *text, QRect geometry) {
        return addButton(name, QString::fromLatin1(text), geometry, bold);
    };

    LB1 = new RowListView(m_topics, content());
    LB1->setObjectName(QStringLiteral("LB1"));
    LB1->setGeometry(20, 50, 560, 98);
    Label1 = label("Label1", "Topic", {22, 26, 110, 20});
    Label2 = label("Label2", "Col 1", {134, 26, 110, 20});
    Label3 = label("Label3", "Col 2", {245, 26, 110, 20});
    Label4 = label("Label4", "Col 3", {357, 26, 110, 20});
    Label5 = label("Label5", "Col 4", {470, 26, 110, 20});
    TextField1 = field("TextField1", {16, 190, 112, 22}, 15);
    TextField2 = field("TextField2", {130, 190, 112, 22}, 15);
    TextField3 = field("TextField3", {244, 190, 112, 22}, 15);
    TextField4 = field("TextField4", {358, 190, 112, 22}, 15);
    TextField5 = field("TextField5", {472, 190, 112, 22}, 15);
    Label6 = label("Label6", "Topic", {18, 167, 110, 20});
    Label7 = label("Label7", "Col 1", {132, 167, 110, 20});
    Label8 = label("Label8", "Col 2", {245, 167, 111, 20});
    Label9 = label("Label9", "Col 3", {359, 167, 111, 20});
    Label10 = label("Label10", "Col 4", {472, 167, 112, 20});
    AddTopic = button("AddTopic", "Add Topic", {22, 240, 100, 20});
    MyUpdate = button("MyUpdate", "Update", {137, 240, 100, 20});
    // Lies right of the fixed 600-point width, so it is never seen; it takes
    // the focus where no visible field should hold it.
    FocusHere = field("FocusHere", {630, 16, 25, 22}, 0);
    hideFromScreenReaders(FocusHere);
    UseTopic = button("UseTopic", "Use", {364, 240, 100, 20});
    MyDelete = button("MyDelete", "Delete", {250, 240, 100, 20});
    MyQuit = button("MyQuit", "Quit", {478, 240, 100, 20});

    LB1->setAccessibleName(QStringLiteral("Topics"));
    nameAfterLabel(TextField1, Label6);
    nameAfterLabel(TextField2, Label7);
    nameAfterLabel(TextField3, Label8);
    nameAfterLabel(TextField4, Label9);
    nameAfterLabel(TextField5, Label10);

    lockToTopAndBottom(LB1);
    for (QWidget *w : {static_cast<QWidget *>(TextField1), static_cast<QWidget *>(TextField2),
                       static_cast<QWidget *>(TextField3), static_cast<QWidget *>(TextField4),
                       static_cast<QWidget *>(TextField5), static_cast<QWidget *>(Label6),
                       static_cast<QWidget *>(Label7), static_cast<QWidget *>(Label8),
                       static_cast<QWidget *>(Label9), static_cast<QWidget *>(Label10),
                       static_cast<QWidget *>(AddTopic), static_cast<QWidget *>(MyUpdate),
                       static_cast<QWidget *>(UseTopic), static_cast<QWidget *>(MyDelete),
                       static_cast<QWidget *>(MyQuit)})
        lockToBottom(w);

    setTabOrderChain({LB1, TextField1, TextField2, TextField3, TextField4, TextField5, AddTopic,
                      MyUpdate, FocusHere, UseTopic, MyDelete, MyQuit});

    connect(LB1, &RowListView::selectionChangedTo, this, [this] { LB1_Change(); });
    connect(LB1, &RowListView::listDoubleClicked, this, [this] { LB1_DoubleClick(); });
    connect(AddTopic, &QPushButton::clicked, this, [this] { AddTopic_Action(); });
    connect(MyUpdate, &QPushButton::clicked, this, [this] { MyUpdate_Action(); });
    connect(MyDelete, &QPushButton::clicked, this, [this] { MyDelete_Action(); });
    connect(UseTopic, &QPushButton::clicked, this, [this] { UseTopic_Action(); });
    connect(MyQuit, &QPushButton::clicked, this, [this] { MyQuit_Action(); });
    AddMenuHandlers();
}

void Window1::AddMenuHandlers()
{
    registerMenuHandler(this, MenuItem::CheckforUpdateCheckNow, &showSelfTest);
    registerMenuHandler(this, MenuItem::FilePrintHelp, &printHelpAndClose);
    // The About box opens at the window's present place, while Help opens at the stored Window1Top
    // and Window1Left, which Event_Moved keeps up to date after opening.
    registerMenuHandler(this, MenuItem::HelpAboutBox,
                        [this] { return showAboutBox(Top(), Left()); });
    registerMenuHandler(this, MenuItem::HelpShowHelp, [] {
        return showHelpFrom(prefModule::Window1Top, prefModule::Window1Left);
    });
    registerMenuHandler(this, MenuItem::FilePrintInformation, [this] {
        PrintTopicInformation();
        return true;
    });
    registerEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
    // The desktop's help key does what "Show Help" does.
    addCommandKey(this, QKeySequence::HelpContents, MenuItem::HelpShowHelp);
}

void Window1::Event_EnableMenuItems()
{
    // Only these two items are enabled here; this handler changes no other item.
    for (const QLatin1StringView name : {MenuItem::HelpShowHelp, MenuItem::HelpAboutBox}) {
        if (QAction *item = menuItem(this, name))
            item->setEnabled(true);
    }
}

void Window1::PrintTopicInformation()
{
    tavix::PrintTopicInformation(m_topics->rows());
}

void Window1::Event_Open()
{
    // A folder that cannot be made is reported, and the window still opens.
    if (const FileResult folder = ensureDataFolder(); !folder.ok())
        reportFolderError(dataFolderPath(), folder.error());

    // All four stored values are read before any is applied: applying one can
    // be reported as a resize that records over the others.
    const int top = Window1Top;
    const int left = Window1Left;
    const int width = Window1Width;
    const int height = Window1Height;

    // Raised so that Event_Moved records none of the moves this placement causes.
    Module1::IamOpeningFlag = true;
    setWidth(width);
    setHeight(height);
    // Sized first: the menu bar sits inside the window, and the whole window,
    // held within its size limits, has to end above the usable area's bottom.
    const int available = seams::screen().availableHeight();
    // For example, with 768 usable, a top of 600 and a whole height of 330, the window would end
    // at 930, so its top becomes 438.
    const int placedTop = available < top + wholeHeight() ? available - wholeHeight() : top;
    setTop(placedTop);
    setLeft(left);
    // Remembered so the next move report at this same point is not recorded as a move by the user.
    m_openingPosition = QPoint(left, placedTop);
    update();
    Module1::IamOpeningFlag = false;

    // The Topics are loaded after the window is placed.
    LoadTavixTopics();
    // The off-screen field takes the focus, so no visible field starts focused.
    FocusHere->setFocus();
    // Asked once the window shows the list.
    QTimer::singleShot(0, this, [this] { offerOtherVersions(); });
}

void Window1::offerOtherVersions()
{
    // Offered only while the window is open and shown, and only when the catalogue was read well.
    if (!isVisible() || isClosed() || !m_catalogue.readWell())
        return;
    const QPointer<Window1> self(this);
    const OtherVersions versions{
        catalogueFilePath(),
        topicNames(),
        QStringLiteral("the Topics list"),
        QStringLiteral("Topics"),
        QStringLiteral("this list"),
        [](const QString &path) { return RowTable::fromFile(path, CatalogueColumns); },
        // Only Topics of new names: two Topics of one name would share one
        // record file, and deleting one would take the other's rows.
        [this](const RowTable &version) {
            // Case-folded names of the present Topics, plus those added so far, so two rows of one
            // version that differ only in case add one Topic.
            QSet<QString> names;
            for (const QString &name : topicNames())
                names.insert(name.toCaseFolded());
            RowTable added(CatalogueColumns);
            for (int row = 0; row < version.rowCount(); ++row) {
                const QString name = version.cellText(row, 0);
                if (!isUsableTopicName(name) || names.contains(name.toCaseFolded()))
                    continue;
                names.insert(name.toCaseFolded());
                added.appendRow(version.rowTexts(row));
            }
            return added;
        },
        [this](const RowTable &topics) {
            // The added Topics are appended and saved at once; the result is the negation of
            // holdsOwnChanges() after that save.
            m_topics->appendRows(topics);
            SaveTavixTopics();
            return !m_catalogue.holdsOwnChanges();
        },
        [self] { return self && !self->isClosed() && self->isVisible(); },
    };
    versions.offer();
}

void Window1::LoadTavixTopics()
{
    // The read hands over a table, which is appended to the empty model.
    m_catalogue.read([this](RowTable topics) { m_topics->appendRows(std::move(topics)); });
}

bool Window1::event(QEvent *event)
{
    // Each activation checks for changes by another program before the event is handled as usual.
    if (event->type() == QEvent::WindowActivate)
        reloadIfChangedElsewhere();
    return TavixWindow::event(event);
}

void Window1::reloadIfChangedElsewhere()
{
    if (isClosed() || !isVisible() || !m_catalogue.changedElsewhereOnly())
        return;
    showTopicsFromElsewhere([this] {
        m_catalogue.read(
            [this](RowTable topics) { LB1->replaceRowsKeepingView(std::move(topics)); });
    });
}

void Window1::showTopicsFromElsewhere(const std::function<void()> &replace)
{
    // The row being edited and its index are remembered before the rows change. If follow cannot
    // find that row again, the selection and the fields are cleared.
    m_edited.remember(*m_topics, LB1->ListIndex());
    replace();
    if (!m_edited.follow(*m_topics, LB1->ListIndex()))
        clearSelectionAndFields();
}

void Window1::SaveTavixTopics()
{
    m_catalogue.save();
}

void Window1::closeEvent(QCloseEvent *event)
{
    // Each window saves once, however often it is asked to close.
    if (isClosed()) {
        event->accept();
        return;
    }
    // The window has no close box; a close from the desktop ends the program
    // the way "Quit" does.
    if (event->spontaneous()) {
        event->ignore();
        MyQuit_Action();
        return;
    }
    // Saves the catalogue and the preferences. The accepted close then deletes the window because
    // of WA_DeleteOnClose.
    Event_Close();
    event->accept();
}

void Window1::Event_Close()
{
    m_catalogue.saveBeforeLeaving();
    savePrefs();
}

void Window1::moveEvent(QMoveEvent *event)
{
    TavixWindow::moveEvent(event);
    Event_Moved();
}

void Window1::Event_Moved()
{
    // Nothing is recorded while Event_Open places the window.
    if (Module1::IamOpeningFlag)
        return;
    const QPoint position(Left(), Top());
    // The first report at the opening position is ignored; once the window stands anywhere else,
    // every move is recorded.
    if (m_openingPosition) {
        if (position == *m_openingPosition)
            return;
        m_openingPosition.reset();
    }
    Window1Top = position.y();
    Window1Left = position.x();
}

void Window1::resizeEvent(QResizeEvent *event)
{
    TavixWindow::resizeEvent(event);
    Event_Resized();
}

// Unlike moves, sizes are recorded even while opening, which is why Event_Open reads all four
// values first.
void Window1::Event_Resized()
{
    Window1Width = Width();
    Window1Height = Height();
}

void Window1::LB1_Change()
{
    const int row = LB1->ListIndex();
    // A cleared selection leaves the fields as they are.
    if (row < 0)
        return;
    // A new selection starts a fresh edit from that row's texts.
    m_edited.reset();
    TypingLimit::setText(TextField1, m_topics->cellText(row, 0));
    TypingLimit::setText(TextField2, m_topics->cellText(row, 1));
    TypingLimit::setText(TextField3, m_topics->cellText(row, 2));
    TypingLimit::setText(TextField4, m_topics->cellText(row, 3));
    TypingLimit::setText(TextField5, m_topics->cellText(row, 4));
}

void Window1::LB1_DoubleClick()
{
    LB1_Change();
    // click() runs the Use button's own handler, so a double-click acts exactly like selecting and
    // pressing Use.
    UseTopic->click();
}

// A TAB or line break pasted into a field becomes a blank: it would split the
// Topic's line in the catalogue.
QStringList Window1::fieldTexts() const
{
    QStringList texts;
    for (const QLineEdit *field : {TextField1, TextField2, TextField3, TextField4, TextField5})
        texts.append(RowTable::sanitized(TypingLimit::text(field)));
    return texts;
}

void Window1::clearSelectionAndFields()
{
    m_edited.reset();
    LB1->setListIndex(-1);
    for (QLineEdit *field : {TextField1, TextField2, TextField3, TextField4, TextField5})
        field->clear();
}

void Window1::AddTopic_Action()
{
    // The name is checked in its sanitized form, the same form that is stored.
    const QString name = fieldTexts().constFirst();
    if (name.isEmpty()) {
        seams::messageBoxes().message(
            QStringLiteral("The Topic must have a name and the name must be unique!"));
        for (QLineEdit *field : {TextField1, TextField2, TextField3, TextField4})
            field->clear();
        TextField1->setFocus();
        return;
    }
    // findRow compares ignoring case, so "Books" clashes with "books".
    if (m_topics->rows().findRow(0, name) >= 0) {
        seams::messageBoxes().message(
            QStringLiteral("Sorry, that Topic already exists!  Try another name."));
        TextField1->clear();
        TextField1->setFocus();
        return;
    }
    if (!isUsableTopicName(name)) {
        seams::messageBoxes().message(
            QStringLiteral("Sorry, that name cannot be used for a Topic!  Try another name."));
        TextField1->clear();
        TextField1->setFocus();
        return;
    }
    // The new row holds the sanitized texts of all five fields.
    m_topics->appendRow(fieldTexts());
    clearSelectionAndFields();
    // The new Topic is shown, so the user sees it was added.
    LB1->scrollToRow(m_topics->rowCount() - 1);
    TextField1->setFocus();
}

void Window1::MyUpdate_Action()
{
    const int row = LB1->ListIndex();
    if (TextField1->text().isEmpty() || row < 0) {
        seams::messageBoxes().message(QStringLiteral("First, click on a Topic to update!"));
        return;
    }
    // Where another program changed what the user typed over, the user says
    // which stays.
    if (m_edited.clashes() && !seams::messageBoxes().confirm(QStringLiteral(
                                  "Are you sure that you want to replace another program's changes "
                                  "to this Topic with yours?"))) {
        clearSelectionAndFields();
        return;
    }
    const QString oldName = m_topics->cellText(row, 0);
    const QString newName = fieldTexts().constFirst();
    // A name that changes only in case keeps its record file, so only the texts are replaced, with
    // no rename and no duplicate check.
    if (oldName.compare(newName, Qt::CaseInsensitive) == 0) {
        m_topics->setRowTexts(row, fieldTexts());
        clearSelectionAndFields();
        FocusHere->setFocus();
        return;
    }
    if (m_topics->rows().findRow(0, newName) >= 0) {
        seams::messageBoxes().message(
            QStringLiteral("Sorry, that Topic already exists!  You cannot update!"));
        return;
    }
    if (!isUsableTopicName(newName)) {
        seams::messageBoxes().message(
            QStringLiteral("Sorry, that name cannot be used for a Topic!  You cannot update!"));
        return;
    }
    if (!seams::messageBoxes().confirm(
            QStringLiteral("Are you sure that you want to change the Topic's name from ") +
            oldName + QStringLiteral(" to ") + newName + QStringLiteral("?"))) {
        clearSelectionAndFields();
        return;
    }
    // The rows move to the new name before the Topic does, so a failed move
    // leaves the Topic with its rows under its old name.
    const QStringList names = topicNames();
    // The names are taken before the row changes, so recordFilePath resolves the old and new files
    // against the list that still holds the old name.
    QString keptAs;
    if (const FileResult moved = renameRecordFile(oldName, newName, &names, &keptAs); !moved.ok()) {
        reportSaveError(recordFilePath(newName, &names), moved.error());
        if (!keptAs.isEmpty())
            reportKeptAside(recordFilePath(newName, &names), keptAs);
        clearSelectionAndFields();
        return;
    }
    // Text kept aside is reported even when the move succeeds.
    if (!keptAs.isEmpty())
        reportKeptAside(recordFilePath(newName, &names), keptAs);
    m_topics->setRowTexts(row, fieldTexts());
    clearSelectionAndFields();
    FocusHere->setFocus();
}

// Names from the model, unsaved edits included, unlike catalogueTopicNames, which reads the file.
QStringList Window1::topicNames() const
{
    QStringList names;
    names.reserve(m_topics->rowCount());
    for (int row = 0; row < m_topics->rowCount(); ++row)
        names.append(m_topics->cellText(row, 0));
    return names;
}

void Window1::MyDelete_Action()
{
    const int row = LB1->ListIndex();
    if (TextField1->text().isEmpty() || row < 0) {
        seams::messageBoxes().message(QStringLiteral("First, click on a row to delete!"));
        return;
    }
    // The scroll position is kept so the list does not jump when the selection is cleared.
    const int scroll = LB1->ScrollPosition();
    // Holding Shift deletes without asking.
    if (!seams::keyboard().shiftDown() &&
        !seams::messageBoxes().confirm(
            QStringLiteral("Are you sure that you want to delete this topic?"))) {
        clearSelectionAndFields();
        LB1->setScrollPosition(scroll);
        return;
    }
    const QString name = m_topics->cellText(row, 0);
    // The names are taken while the list still holds the Topic, so recordFilePath finds the file
    // that belongs to it.
    const QStringList names = topicNames();
    m_topics->removeRowAt(row);
    // A failed file delete is reported, but the Topic stays removed from the list, which is saved
    // next.
    if (const FileResult deleted = deleteRecordFile(name, &names); !deleted.ok())
        reportDeleteError(recordFilePath(name, &names), deleted.error());
    clearSelectionAndFields();
    SaveTavixTopics();
    LB1->setScrollPosition(scroll);
}

void Window1::UseTopic_Action()
{
    // The close at the end saves the catalogue and the preferences once more.
    const OneReportPerFile oneReportPerFile;
    // The guard lives until the function ends, including the close() at its end, so the saves
    // during that close report each file at most once.
    const int row = LB1->ListIndex();
    if (row < 0) {
        seams::messageBoxes().message(QStringLiteral("First, you must select a Topic!"));
        return;
    }
    const QString name = m_topics->cellText(row, 0);
    if (!isUsableTopicName(name)) {
        seams::messageBoxes().message(QStringLiteral(
            "Sorry, that Topic's name cannot be used as a file name!  Give it another "
            "name with \"Update\" first."));
        return;
    }
    // Saved first: another program's Topics, merged in, may have taken this
    // one away or named its columns otherwise.
    m_catalogue.saveBeforeLeaving();
    // After the save the same row is used if it still holds the name; otherwise the name is looked
    // up again.
    const int used = row < m_topics->rowCount() && m_topics->cellText(row, 0) == name
                         ? row
                         : m_topics->rows().findRow(0, name);
    if (used < 0) {
        seams::messageBoxes().message(
            QStringLiteral("Sorry, another program removed or renamed the Topic \"%1\"!")
                .arg(name));
        return;
    }
    // The chosen Topic's five cells are handed over through Module1's values.
    Module1::MyTopic = m_topics->cellText(used, 0);
    Module1::CH1 = m_topics->cellText(used, 1);
    Module1::CH2 = m_topics->cellText(used, 2);
    Module1::CH3 = m_topics->cellText(used, 3);
    Module1::CH4 = m_topics->cellText(used, 4);
    // Checked before topicWindow() creates a window, so it tells whether Event_Open will load the
    // Topic itself.
    const bool createdNow = !Window2::existing();
    // With no Specific Topic window yet, this saves the geometry the window will open with.
    savePrefs();
    Window2 *shown = topicWindow();
    shown->setVisible(true);
    shown->showTopic();
    // A window created just now has loaded the Topic in its Event_Open already.
    if (!createdNow)
        shown->LoadTavix();
    shown->raise();
    shown->activateWindow();
    // Closing saves the catalogue and the preferences again and deletes this window.
    close();
}

void Window1::MyQuit_Action()
{
    Window2 *hidden = topicWindow();
    hidden->show();
    hidden->setVisible(false);
    quitApplication(0);
}

} // namespace tavix
