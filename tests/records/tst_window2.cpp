/*
 * Drives the Topic window, Window2, through its widgets as a user would. Each test uses a
 * WindowFixture, which supplies a temporary data folder, fake message and confirmation boxes, a
 * fake Shift key and screen height, and the Topics window, Window1. A test writes the catalogue
 * and record files and opens a Topic with useTopic. It then types, clicks buttons or headings, and
 * checks the list model, the entry fields, the messages shown and the bytes left on disk. The
 * helpers in the anonymous namespace type whole rows, read fields back and replay single-field
 * edits, so data tables can name an edit by the Edit enum.
 */
#include "WindowEdges.h"
#include "WindowFixture.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLabel>

#include <sys/stat.h>

using namespace tavix;

namespace {
// Each catalogue line is a Topic name followed by its four column captions, each cell ended by a
// tab. Row 0 is Doctors and row 1 is Medicines.
const QByteArray Catalogue = "Doctors\tName\tPhone\tNotes\tCity\t\n"
                             "Medicines\tName\tDose\tWhen\tShop\t\n";

// Opens a Topic the way the user does: select it in the Topics window and press "Use".
Window2 *useTopic(WindowFixture &f, int row)
{
    // The Topics window is started only when none exists. After "Use" it no longer exists, so the
    // next call here starts or finds it again.
    Window1 *w1 = Window1::existing() ? Window1::existing() : f.start();
    WindowFixture::select(w1->LB1, row);
    QTest::mouseClick(w1->UseTopic, Qt::LeftButton);
    return Window2::existing();
}

void typeRow(Window2 *w, const QStringList &texts)
{
    // QStringList::value gives an empty string for a missing index, so a shorter list leaves the
    // remaining fields blank.
    w->TextField1->setText(texts.value(0));
    w->TextField2->setText(texts.value(1));
    w->TextField3->setPlainText(texts.value(2));
    w->TextField4->setText(texts.value(3));
}

QStringList fields(const Window2 *w)
{
    return {w->TextField1->text(), w->TextField2->text(), w->TextField3->toPlainText(),
            w->TextField4->text()};
}

QWidget *entryField(const Window2 *w, int field)
{
    // Index 2 is the plain-text area; the other three are line fields.
    const QList<QWidget *> all{w->TextField1, w->TextField2, w->TextField3, w->TextField4};
    return all.at(field);
}

QString entryText(const Window2 *w, int field)
{
    return fields(w).at(field);
}

// Puts the text cursor of a field or of the text area at a place in its text.
void moveCursorTo(QWidget *control, int position)
{
    if (auto *field = qobject_cast<QLineEdit *>(control)) {
        field->setCursorPosition(position);
        return;
    }
    auto *area = qobject_cast<QPlainTextEdit *>(control);
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(position);
    area->setTextCursor(cursor);
}

// What a user does to a field that holds a value.
enum class Edit { TypeAtEnd, BackspaceTwiceAndType, RetypeAll, PasteOverAll, PasteAfterFirst };

// Every case works through keystrokes and the clipboard, so the widget's own length limits and
// paste handling apply. current is used only to place the cursor at the end of the value.
void applyEdit(QWidget *control, const QString &current, Edit edit, const QString &text)
{
    control->setFocus();
    switch (edit) {
    case Edit::TypeAtEnd:
        moveCursorTo(control, int(current.size()));
        QTest::keyClicks(control, text);
        break;
    case Edit::BackspaceTwiceAndType:
        moveCursorTo(control, int(current.size()));
        QTest::keyClick(control, Qt::Key_Backspace);
        QTest::keyClick(control, Qt::Key_Backspace);
        QTest::keyClicks(control, text);
        break;
    case Edit::RetypeAll:
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(control, text);
        break;
    case Edit::PasteOverAll:
        // Pasting goes through the application clipboard, so the test replaces whatever it held.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
        break;
    case Edit::PasteAfterFirst:
        QGuiApplication::clipboard()->setText(text);
        // The cursor goes after the first character, so the paste lands between it and the rest:
        // "abc" becomes "a", then the paste, then "bc".
        moveCursorTo(control, 1);
        QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
        break;
    }
}

// A record line whose cells are the given texts, as the program writes it.
QByteArray recordLine(const QStringList &cells)
{
    // Cells are joined by tabs and one more tab ends the line. For example, {"A", "1", "", ""}
    // gives "A\t1\t\t\t\n".
    return cells.join(u'\t').toUtf8() + "\t\n";
}
} // namespace

// Registering Edit lets it serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Edit)

class tst_Window2 : public QObject
{
    Q_OBJECT

private slots:
    void layoutAndCaptions();
    void addRow_data();
    void addRow();
    void updateRow_data();
    void updateRow();
    void deleteRow_data();
    void deleteRow();
    void deleteKeepsScrollPosition();
    void addedRowIsScrolledIntoView_data();
    void addedRowIsScrolledIntoView();
    void textAreaHoldsEightyCharacters();
    void untouchedLongValuesAreSavedWhole_data();
    void untouchedLongValuesAreSavedWhole();
    void typingStaysLimitedBesideLongValues_data();
    void typingStaysLimitedBesideLongValues();
    void placement_data();
    void placement();
    void liftedOnAShortScreen_data();
    void liftedOnAShortScreen();
    void roundTripReusesTheWindow();
    void anotherTopicOpensUnsorted();
    void unreadableRecordFileIsNotOverwritten();
    void linesInAnOlderEncodingKeepTheOthers_data();
    void linesInAnOlderEncodingKeepTheOthers();
    void fileChangedByAnotherProgramWhileShown_data();
    void fileChangedByAnotherProgramWhileShown();
    void busyCursorWhileABigTopicLoadsSortsAndSaves_data();
    void busyCursorWhileABigTopicLoadsSortsAndSaves();
};

void tst_Window2::layoutAndCaptions()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window2 *w = useTopic(f, 0);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // Using a Topic closes the Topics window, so no Window1 exists while the Topic is shown.
    QVERIFY(!Window1::existing());
    QCOMPARE(w->windowTitle(), QStringLiteral("Doctors"));
    QCOMPARE(w->content()->width(), 800);
    // The captions are the catalogue's four captions for Doctors, shown twice.
    const QStringList captions{w->Label1->text(), w->Label2->text(), w->Label3->text(),
                               w->Label4->text(), w->Label5->text(), w->Label6->text(),
                               w->Label7->text(), w->Label8->text()};
    QCOMPARE(captions,
             (QStringList{"Name", "Phone", "Notes", "City", "Name", "Phone", "Notes", "City"}));
    QCOMPARE(w->LB1->geometry().topLeft(), QPoint(20, 28));
    // The text area's top follows the window height. At a height of 256 it sits at y 158, and each
    // extra point of height moves it down one.
    QCOMPARE(w->TextField3->geometry(), QRect(402, 158 + w->Height() - 256, 188, 66));
    // Typing into the name field is limited to 25 characters.
    QCOMPARE(w->TextField1->maxLength(), 25);
    QCOMPARE(w->Label9->text(), QStringLiteral("(no carriage returns)"));
    QCOMPARE(w->Label9->palette().color(QPalette::WindowText), QColor(0xFF, 0x02, 0x14));
    // Tab moves focus out of the text area instead of inserting a tab character.
    QVERIFY(w->TextField3->tabChangesFocus());
    QCOMPARE(w->LB1->model()->columnCount(), 4);
    QVERIFY(!w->LB1->dragEnabled());
}

void tst_Window2::addRow_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("messages");

    // names is the expected first column after Add, and messages lists the fake message boxes
    // shown. An accepted row is added at the end.
    QTest::newRow("new") << QStringList{"Dr C", "555", "notes", "Town"}
                         << QStringList{"Dr A", "Dr B", "Dr C"} << QStringList{};
    // An empty name is refused with a message, and no row is added.
    QTest::newRow("empty name") << QStringList{"", "555", "notes", "Town"}
                                << QStringList{"Dr A", "Dr B"}
                                << QStringList{
                                       "The Row must have a name and the name must be unique!"};
    // Names are compared regardless of case, so "DR a" clashes with "Dr A".
    QTest::newRow("same name in other case")
        << QStringList{"DR a", "1", "2", "3"} << QStringList{"Dr A", "Dr B"}
        << QStringList{"Sorry, that name already exists!  Try another name."};
    // A trailing blank makes a different name, so "Dr A " is added beside "Dr A".
    QTest::newRow("trailing blank") << QStringList{"Dr A ", "", "", ""}
                                    << QStringList{"Dr A", "Dr B", "Dr A "} << QStringList{};
    // A TAB or line break is stored as a blank: the name is the row's already.
    QTest::newRow("TAB for the blank")
        << QStringList{"dr\tA", "1", "2", "3"} << QStringList{"Dr A", "Dr B"}
        << QStringList{"Sorry, that name already exists!  Try another name."};
    QTest::newRow("line break for the blank")
        << QStringList{"Dr\nb", "1", "2", "3"} << QStringList{"Dr A", "Dr B"}
        << QStringList{"Sorry, that name already exists!  Try another name."};
    // A TAB elsewhere also becomes a blank, giving "Dr C". That name is new, so it is added.
    QTest::newRow("TAB elsewhere")
        << QStringList{"Dr\tC", "", "", ""} << QStringList{"Dr A", "Dr B", "Dr C"} << QStringList{};
}

void tst_Window2::addRow()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, names);
    QFETCH(QStringList, messages);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", "Dr A\t1\t\t\t\nDr B\t2\t\t\t\n");
    Window2 *w = useTopic(f, 0);
    typeRow(w, typed);
    QTest::mouseClick(w->AddRow, Qt::LeftButton);
    QCOMPARE(f.fakes.messages, messages);
    QCOMPARE(WindowFixture::column(w->rowModel(), 0), names);
    // After Add, whether accepted or refused, the fields are cleared and focus returns to the name
    // field.
    QCOMPARE(fields(w), (QStringList{"", "", "", ""}));
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->TextField1));
    // Added rows reach the file only at the next save.
    QCOMPARE(f.folder.read("Doctors.txt"), QByteArray("Dr A\t1\t\t\t\nDr B\t2\t\t\t\n"));
}

void tst_Window2::updateRow_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("firstRow");
    QTest::addColumn<QStringList>("messages");

    // Update skips the uniqueness check, so the first row may take the name "Dr B". The line break
    // typed in the text area is saved as a blank.
    QTest::newRow("OK, even to another row's name")
        << true << QList<bool>{true} << QStringList{"Dr B", "9", "line one line two", "x"}
        << QStringList{};
    // A cancelled confirmation leaves the selected row as it was.
    QTest::newRow("Cancel") << true << QList<bool>{false} << QStringList{"Dr A", "1", "", ""}
                            << QStringList{};
    // Without a selection, Update shows a message and asks for no confirmation.
    QTest::newRow("nothing selected") << false << QList<bool>{} << QStringList{"Dr A", "1", "", ""}
                                      << QStringList{"First, click on a row to update!"};
}

void tst_Window2::updateRow()
{
    QFETCH(bool, select);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, firstRow);
    QFETCH(QStringList, messages);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", "Dr A\t1\t\t\t\nDr B\t2\t\t\t\n");
    Window2 *w = useTopic(f, 0);
    // The fixture selects row 0 the way a click would.
    if (select)
        WindowFixture::select(w->LB1, 0);
    typeRow(w, {"Dr B", "9", "line one\nline two", "x"});
    // The fake confirmation box answers from this list: true stands for OK, false for Cancel.
    f.fakes.confirmAnswers = answers;
    QTest::mouseClick(w->MyUpdate, Qt::LeftButton);
    QCOMPARE(f.fakes.messages, messages);
    QCOMPARE(w->rowModel()->rows().rowTexts(0), firstRow);
    // After a confirmed or cancelled update the fields are cleared, the selection is dropped, and
    // focus goes to FocusHere.
    if (select) {
        QCOMPARE(f.fakes.confirmations,
                 QStringList{"Are you sure that you want to make this change?"});
        QCOMPARE(fields(w), (QStringList{"", "", "", ""}));
        QCOMPARE(w->LB1->ListIndex(), -1);
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->FocusHere));
    }
}

void tst_Window2::deleteRow_data()
{
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QByteArray>("file");

    const QByteArray both = "Dr A\t1\t\t\t\nDr B\t2\t\t\t\n";
    // Holding Shift skips the confirmation. A confirmed or Shift delete writes the remaining row
    // to the file at once.
    QTest::newRow("confirmed") << false << QList<bool>{true} << QByteArray("Dr B\t2\t\t\t\n");
    QTest::newRow("cancelled") << false << QList<bool>{false} << both;
    QTest::newRow("shift") << true << QList<bool>{} << QByteArray("Dr B\t2\t\t\t\n");
}

void tst_Window2::deleteRow()
{
    QFETCH(bool, shift);
    QFETCH(QList<bool>, answers);
    QFETCH(QByteArray, file);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", "Dr A\t1\t\t\t\nDr B\t2\t\t\t\n");
    Window2 *w = useTopic(f, 0);
    WindowFixture::select(w->LB1, 0);
    f.fakes.shift = shift;
    f.fakes.confirmAnswers = answers;
    QTest::mouseClick(w->MyDelete, Qt::LeftButton);
    QCOMPARE(f.fakes.confirmations,
             shift ? QStringList{} : QStringList{"Are you sure that you want to delete this row?"});
    // A deletion is in the file at once.
    QCOMPARE(f.folder.read("Doctors.txt"), file);
    QCOMPARE(fields(w), (QStringList{"", "", "", ""}));
    QCOMPARE(w->LB1->ListIndex(), -1);

    // Typing a name does not select a row. With ListIndex back at -1, Delete refuses with a
    // message.
    w->TextField1->setText("Dr B");
    QTest::mouseClick(w->MyDelete, Qt::LeftButton);
    QCOMPARE(f.fakes.messages, QStringList{"First, click on a row to delete!"});
}

void tst_Window2::deleteKeepsScrollPosition()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    QByteArray rows;
    for (int i = 0; i < 80; ++i)
        rows += "Row " + QByteArray::number(i) + "\t\t\t\t\n";
    f.folder.write("Doctors.txt", rows);
    Window2 *w = useTopic(f, 0);
    // The list is scrolled to row 50 and row 55 is selected. Deleting that row must leave the
    // scroll position at 50.
    w->LB1->setScrollPosition(50);
    w->LB1->setListIndex(55);
    // Shift skips the confirmation, so no answer needs to be queued.
    f.fakes.shift = true;
    QTest::mouseClick(w->MyDelete, Qt::LeftButton);
    QCOMPARE(w->LB1->ScrollPosition(), 50);
    QCOMPARE(w->rowModel()->rowCount(), 79);
}

void tst_Window2::addedRowIsScrolledIntoView_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("scrolledTo"); // the first visible row when the row is added
    // Two rows fit in view, so adding a third must not scroll.
    QTest::newRow("short list: no scrolling") << 2 << 0;
    QTest::newRow("long list, at the top") << 80 << 0;
    QTest::newRow("long list, in the middle") << 80 << 40;
    // Scrolled to the last row already, the new row must still come into view.
    QTest::newRow("long list, at the end already") << 80 << 79;
}

void tst_Window2::addedRowIsScrolledIntoView()
{
    QFETCH(int, rows);
    QFETCH(int, scrolledTo);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    QByteArray file;
    for (int i = 0; i < rows; ++i)
        file += "Row " + QByteArray::number(i) + "\t\t\t\t\n";
    f.folder.write("Doctors.txt", file);
    Window2 *w = useTopic(f, 0);
    // The window must be exposed so that visualRect and the viewport rectangle have real sizes.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->LB1->setScrollPosition(scrolledTo);
    const int before = w->LB1->ScrollPosition();

    w->TextField1->setFocus();
    QTest::keyClicks(w->TextField1, "Newest");
    QTest::mouseClick(w->AddRow, Qt::LeftButton);

    QCOMPARE(w->rowModel()->rowCount(), rows + 1);
    const QRect added = w->LB1->visualRect(w->rowModel()->index(rows, 0));
    QVERIFY2(w->LB1->viewport()->rect().contains(added), "the added row is out of view");
    // Only the short list must keep its position. A long list may scroll as long as the new row
    // ends up inside the viewport.
    if (rows < 3)
        QCOMPARE(w->LB1->ScrollPosition(), before);
    // As after every add: no selection, empty fields, the focus in the name field.
    QCOMPARE(w->LB1->ListIndex(), -1);
    QCOMPARE(fields(w), (QStringList{"", "", "", ""}));
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->TextField1));
}

void tst_Window2::textAreaHoldsEightyCharacters()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window2 *w = useTopic(f, 0);
    // Ninety characters are typed and the text area keeps 80 of them.
    QTest::keyClicks(w->TextField3, QString(90, QLatin1Char('x')));
    QCOMPARE(w->TextField3->toPlainText().size(), 80);
}

void tst_Window2::untouchedLongValuesAreSavedWhole_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<int>("edited");
    QTest::addColumn<QString>("typed");

    // Each row has values beyond the typing limits, which the "at the limits" row fills exactly:
    // 25, 25, 80 and 25. Only the field at index edited is retyped.
    const QString a40(40, u'a'), b30(30, u'b'), c120(120, u'c'), d10(10, u'd');
    QTest::newRow("40, 30, 120, 10: field 4 changed")
        << QStringList{a40, b30, c120, d10} << 3 << "New";
    QTest::newRow("at the limits: name changed")
        << QStringList{QString(25, u'n'), QString(25, u'p'), QString(80, u't'), QString(25, u'c')}
        << 0 << "Dr Z";
    QTest::newRow("26-character name: text area changed")
        << QStringList{QString(26, u'n'), "555", "", ""} << 2 << "a note";
    QTest::newRow("long text area: name changed")
        << QStringList{"Dr A", "", c120, ""} << 0 << "Dr B";
    // A value over 10,000 characters shows only its first 10,000. The whole value is still written
    // back when another field changes.
    QTest::newRow("note longer than a field shows: field 2 changed")
        << QStringList{"Dr A", "1", QString(12000, u'w') + u'!', "x"} << 1 << "2";
    QTest::newRow("name longer than a field shows: field 4 changed")
        << QStringList{QString(20000, u'n') + u'!', "1", "", "x"} << 3 << "y";
}

// A file may hold longer values than can be typed: selecting the row shows
// them whole, and "Update" writes back whole what the user did not change.
void tst_Window2::untouchedLongValuesAreSavedWhole()
{
    QFETCH(QStringList, row);
    QFETCH(int, edited);
    QFETCH(QString, typed);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    const QByteArray other = "Dr Other\t1\t\t\t\n";
    // The long row is followed by a short one, so the check covers both the updated row and an
    // untouched one.
    f.folder.write("Doctors.txt", recordLine(row) + other);
    Window2 *w = useTopic(f, 0);
    WindowFixture::select(w->LB1, 0);
    for (int field = 0; field < 4; ++field) {
        const QString shown = entryText(w, field);
        // Each field shows its value from the start, cut at 10,000 characters. A 12,001-character
        // note shows 10,000, and a 40-character name shows all 40.
        QVERIFY2(row[field].startsWith(shown) &&
                     shown.size() == std::min<qsizetype>(row[field].size(), 10000),
                 qPrintable(QStringLiteral("field %1 shows %2 of %3 characters")
                                .arg(field + 1)
                                .arg(shown.size())
                                .arg(row[field].size())));
    }
    // RetypeAll selects everything and types, so the edited field ends up holding exactly typed,
    // which fits within its limit.
    applyEdit(entryField(w, edited), row[edited], Edit::RetypeAll, typed);
    f.fakes.confirmAnswers = {true};
    QTest::mouseClick(w->MyUpdate, Qt::LeftButton);
    QVERIFY(f.fakes.messages.isEmpty());
    // ShowTopics saves the Topic, so the file can be compared afterwards.
    QTest::mouseClick(w->ShowTopics, Qt::LeftButton);

    QStringList expected = row;
    expected[edited] = typed;
    // Only the edited cell differs. Every other cell is written back at its full length.
    QCOMPARE(f.folder.read("Doctors.txt"), recordLine(expected) + other);
}

void tst_Window2::typingStaysLimitedBesideLongValues_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    const QString x100(100, u'x');
    // The name field (index 0, limit 25) and the text area (index 2, limit 80) get the same seven
    // cases. lengthy is 15 characters past the limit: 40 or 95.
    const struct
    {
        const char *name;
        int field;
        int limit;
    } controls[] = {{"name field", 0, 25}, {"text area", 2, 80}};
    for (const auto &control : controls) {
        const int limit = control.limit;
        const QString lengthy(limit + 15, u'v');
        // row starts a data row named after the control and the case and fills in the field index.
        // The caller then adds value, edit, text and result.
        const auto row = [&](const char *what) -> QTestData & {
            return QTest::addRow("%s: %s", control.name, what) << control.field;
        };
        row("typing onto a longer value adds nothing")
            << lengthy << Edit::TypeAtEnd << "xyz" << lengthy;
        // After two backspaces the value may grow back only to its own length. With 40 characters,
        // 38 are kept and only "xy" fits.
        row("a longer value edited keeps its length")
            << lengthy << Edit::BackspaceTwiceAndType << "xyz" << lengthy.chopped(2) + "xy";
        // Replacing the whole value falls back to the normal limit: of 100 typed characters, 25
        // remain, or 80 in the text area.
        row("retyped over a longer value")
            << lengthy << Edit::RetypeAll << x100 << x100.left(limit);
        // A paste over a longer value may fill that value's own length, 40 or 95, rather than the
        // normal limit.
        row("pasted over a longer value: no longer than it")
            << lengthy << Edit::PasteOverAll << x100 << x100.left(lengthy.size());
        row("pasted over a short value") << "abc" << Edit::PasteOverAll << x100 << x100.left(limit);
        // Pasting 100 characters after "a" in "abc" keeps 25 - 3 = 22 of them, and "bc" survives
        // after the paste.
        row("pasted into a short value: the paste is cut, not the text after it")
            << "abc" << Edit::PasteAfterFirst << x100 << "a" + x100.left(limit - 3) + "bc";
        row("typing onto a full value adds nothing")
            << QString(limit, u'f') << Edit::TypeAtEnd << "xyz" << QString(limit, u'f');
    }
}

// The limits hold what is typed or pasted, whatever the field was given.
void tst_Window2::typingStaysLimitedBesideLongValues()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(Edit, edit);
    QFETCH(QString, text);
    QFETCH(QString, result);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    QStringList row{"Dr A", "", "", ""};
    row[field] = value;
    f.folder.write("Doctors.txt", recordLine(row));
    Window2 *w = useTopic(f, 0);
    WindowFixture::select(w->LB1, 0);
    QCOMPARE(entryText(w, field), value);
    applyEdit(entryField(w, field), value, edit, text);
    QCOMPARE(entryText(w, field), result);
}

void tst_Window2::placement_data()
{
    QTest::addColumn<QByteArray>("prefs");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<QRect>("geometry");

    // The directive lists top, left, width and height, while QRect takes left first: 120,130
    // becomes x 130 and y 120.
    QTest::newRow("stored") << QByteArray("#Window2Position 120,130,800,300\n") << 1000
                            << QRect(130, 120, 800, 300);
    // A zero top or left is taken as 100.
    QTest::newRow("zero position becomes 100")
        << QByteArray("#Window2Position 0,0,800,300\n") << 1000 << QRect(100, 100, 800, 300);
    // Without a Window2 directive the window is placed at 100,100 with width 800 and height 256.
    QTest::newRow("missing directive: size within limits")
        << QByteArray("#Window1Position 150,150,600,280\n") << 1000 << QRect(100, 100, 800, 256);
}

void tst_Window2::placement()
{
    QFETCH(QByteArray, prefs);
    QFETCH(int, screenHeight);
    QFETCH(QRect, geometry);
    WindowFixture f;
    f.fakes.screenHeight = screenHeight;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.start(prefs);
    Window2 *w = useTopic(f, 0);
    QCOMPARE(QRect(w->Left(), w->Top(), w->Width(), w->Height()), geometry);
}

void tst_Window2::liftedOnAShortScreen_data()
{
    // Room: the usable height left under the whole window, menu bar included,
    // put at its stored top.
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("lifted");

    QTest::newRow("short screen") << -200 << true;
    QTest::newRow("one point short") << -1 << true;
    QTest::newRow("exactly fits") << 0 << false;
}

void tst_Window2::liftedOnAShortScreen()
{
    QFETCH(int, room);
    QFETCH(bool, lifted);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.start("#Window1Position 150,150,600,280\n#Window2Position 120,130,800,300\n");
    Window2 *w = useTopic(f, 0);
    QVERIFY(w);
    // The menu bar sits inside the window, above the 300 points of content.
    const int whole = w->geometry().height();
    // whole includes the window's own menu bar, so it must exceed the 300 points of content.
    QVERIFY2(whole > 300, "the window shows no menu bar of its own");
    // The window is deleted so that Window2::instance() places a window afresh under the changed
    // screen height.
    delete w;

    // The screen height is the stored top 120, plus the whole window, plus room. With room -1 the
    // window is one point too tall, and with room 0 it fits exactly.
    f.fakes.screenHeight = 120 + whole + room;
    w = Window2::instance();
    // A lifted window must end 20 points above the screen's bottom. A window that fits stays at
    // its stored top.
    if (lifted)
        verifyWindowEndsAt(w, f.fakes.screenHeight - 20);
    else
        QCOMPARE(w->Top(), 120);
    QCOMPARE(QRect(w->Left(), 0, w->Width(), w->Height()), QRect(130, 0, 800, 300));
    // Lifting moves only the window; the stored top in prefModule stays 120.
    QCOMPARE(prefModule::Window2Top, 120);
}

void tst_Window2::roundTripReusesTheWindow()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", "Dr A\t1\t\t\t\n");
    Window2 *first = useTopic(f, 0);
    typeRow(first, {"Dr Z", "26", "", ""});
    QTest::mouseClick(first->AddRow, Qt::LeftButton);
    // ShowTopics saves the added row and hides this window without deleting it.
    QTest::mouseClick(first->ShowTopics, Qt::LeftButton);

    QCOMPARE(f.folder.read("Doctors.txt"), QByteArray("Dr A\t1\t\t\t\nDr Z\t26\t\t\t\n"));
    // Leaving the Topic clears Module1's MyTopic, CH1 and CH4.
    QVERIFY(Module1::MyTopic.isEmpty());
    QVERIFY(Module1::CH1.isEmpty() && Module1::CH4.isEmpty());
    QVERIFY(!first->isVisible());
    QVERIFY(Window1::existing() && Window1::existing()->isVisible());

    Window2 *second = useTopic(f, 1);
    // The same Window2 object is reused for the next Topic, with its title, captions and rows
    // replaced.
    QCOMPARE(second, first);
    QVERIFY(second->isVisible());
    QCOMPARE(second->windowTitle(), QStringLiteral("Medicines"));
    QCOMPARE(second->Label3->text(), QStringLiteral("When"));
    QCOMPARE(second->rowModel()->rowCount(), 0);
    typeRow(second, {"Aspirin", "1", "", ""});
    QTest::mouseClick(second->AddRow, Qt::LeftButton);
    QTest::mouseClick(second->ShowTopics, Qt::LeftButton);
    QCOMPARE(f.folder.read("Medicines.txt"), QByteArray("Aspirin\t1\t\t\t\n"));
    // Saving Medicines leaves Doctors.txt as it was.
    QCOMPARE(f.folder.read("Doctors.txt"), QByteArray("Dr A\t1\t\t\t\nDr Z\t26\t\t\t\n"));

    Window2 *back = useTopic(f, 0);
    QCOMPARE(WindowFixture::column(back->rowModel(), 0), (QStringList{"Dr A", "Dr Z"}));
}

// The window shows the next Topic's rows in the order of its file: no
// heading carries the last Topic's sort arrow, and the first click on a
// heading sorts from A to Z.
void tst_Window2::anotherTopicOpensUnsorted()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", "Dr B\t\t\t\t\nDr A\t\t\t\t\n");
    f.folder.write("Medicines.txt", "Y\t\t\t\t\nX\t\t\t\t\nZ\t\t\t\t\n");
    // The click lands 10 points inside the first heading, halfway down the header.
    const auto clickHeading = [](Window2 *w) {
        QHeaderView *header = w->LB1->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    };
    Window2 *doctors = useTopic(f, 0);
    clickHeading(doctors);
    QCOMPARE(WindowFixture::column(doctors->rowModel(), 0), (QStringList{"Dr A", "Dr B"}));
    QTest::mouseClick(doctors->ShowTopics, Qt::LeftButton);

    Window2 *medicines = useTopic(f, 1);
    // -1 means no column carries a sort indicator.
    QCOMPARE(medicines->LB1->horizontalHeader()->sortIndicatorSection(), -1);
    QCOMPARE(WindowFixture::column(medicines->rowModel(), 0), (QStringList{"Y", "X", "Z"}));
    clickHeading(medicines);
    QCOMPARE(WindowFixture::column(medicines->rowModel(), 0), (QStringList{"X", "Y", "Z"}));
}

void tst_Window2::unreadableRecordFileIsNotOverwritten()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    // A directory in place of Doctors.txt makes the record file unreadable, and opening the Topic
    // shows one message.
    QDir().mkpath(f.folder.filePath("Doctors.txt"));
    Window2 *w = useTopic(f, 0);
    QCOMPARE(f.fakes.messages.size(), 1);
    typeRow(w, {"Dr Q", "", "", ""});
    QTest::mouseClick(w->AddRow, Qt::LeftButton);
    QTest::mouseClick(w->ShowTopics, Qt::LeftButton);
    // After an Add and ShowTopics the directory is still there. A second message names the file,
    // so the rows were not saved over it.
    QVERIFY(QFileInfo(f.folder.filePath("Doctors.txt")).isDir());
    QCOMPARE(f.fakes.messages.size(), 2);
    QVERIFY(f.fakes.messages.last().contains("Doctors.txt"));
}

void tst_Window2::linesInAnOlderEncodingKeepTheOthers_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<bool>("utf16");
    // lineEnd goes between and after the lines of the mixed-encoding files. With utf16 set, both
    // files are instead UTF-16 with the mark and CR LF, and lineEnd is unused.
    QTest::newRow("LF, as written: left byte for byte") << QByteArray("\n") << false;
    QTest::newRow("CR LF: left, and written again as UTF-8 once changed")
        << QByteArray("\r\n") << false;
    QTest::newRow("UTF-16 with its mark: left, and written again as UTF-8 once changed")
        << QByteArray("\r\n") << true;
}

// A file that another program added a Windows-1252 line to: the UTF-8 lines
// keep their letters in the lists, in the file and in the record file's name.
// A file that another program wrote whole as UTF-16 keeps all its letters.
void tst_Window2::linesInAnOlderEncodingKeepTheOthers()
{
    QFETCH(QByteArray, lineEnd);
    QFETCH(bool, utf16);
    // The last line is ended with lineEnd too, as a whole file would be.
    const auto file = [&lineEnd](const QList<QByteArray> &lines) {
        return lines.join(lineEnd) + lineEnd;
    };
    // What the program writes again: UTF-8, LF.
    const QByteArray catalogueAfter(
        "\xC3\x84rzte\tName\tNummer\t\t\t\nG\xC3\xA4rten\tPflanze\t\t\t\t\n"
        "Medicines\tName\t\t\t\t\n");
    const QByteArray recordsAfter("M\xC3\xBCller\t1\t\t\t\nStra\xC3\x9F"
                                  "e\t2\t\t\t\n"
                                  "G\xC3\xA4rtner\t3\t\t\t\n");
    // Converts UTF-8 text to UTF-16 code units placed after the two mark bytes, turning each LF
    // into CR LF first.
    const auto asUtf16 = [](const QByteArray &utf8) {
        const QString text = QString::fromUtf8(utf8).replace(u'\n', QStringLiteral("\r\n"));
        return QByteArray("\xFF\xFE") +
               QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    // In the mixed case, the second catalogue line and the third record line are Windows-1252, and
    // all other lines are UTF-8.
    const QByteArray catalogue =
        utf16 ? asUtf16(catalogueAfter)
              : file({"\xC3\x84rzte\tName\tNummer\t\t\t", "G\xE4rten\tPflanze\t\t\t\t",
                      "Medicines\tName\t\t\t\t"});
    const QByteArray records = utf16 ? asUtf16(recordsAfter)
                                     : file({"M\xC3\xBCller\t1\t\t\t",
                                             "Stra\xC3\x9F"
                                             "e\t2\t\t\t",
                                             "G\xE4rtner\t3\t\t\t"});
    WindowFixture f;
    f.folder.write("tavixtopics.txt", catalogue);
    f.folder.write(QStringLiteral("Ärzte.txt"), records);
    // Returns the file's inode number, or 0 if stat fails. An unchanged number shows the same file
    // is still in place.
    const auto inode = [&f](const QString &name) {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(f.folder.filePath(name)).constData(), &st) == 0 ? st.st_ino
                                                                                        : ino_t(0);
    };
    const ino_t catalogueInode = inode(QStringLiteral("tavixtopics.txt"));
    const ino_t recordsInode = inode(QStringLiteral("Ärzte.txt"));
    Window2 *w = useTopic(f, 0);
    QVERIFY2(w, qPrintable(f.fakes.messages.join(u'\n')));
    QCOMPARE(w->windowTitle(), QStringLiteral("Ärzte"));
    // Whatever the file's encoding, the list shows the same decoded names.
    QCOMPARE(WindowFixture::column(w->rowModel(), 0), (QStringList{"Müller", "Straße", "Gärtner"}));
    QTest::mouseClick(w->ShowTopics, Qt::LeftButton);

    // Nothing was changed: neither file is written, whatever its form.
    QCOMPARE(f.folder.read("tavixtopics.txt"), catalogue);
    QCOMPARE(f.folder.read(QStringLiteral("Ärzte.txt")), records);
    QCOMPARE(inode(QStringLiteral("tavixtopics.txt")), catalogueInode);
    QCOMPARE(inode(QStringLiteral("Ärzte.txt")), recordsInode);
    // A change is written in the program's own form: UTF-8, LF. Two clicks
    // on the second heading sort the rows from 3 down to 1.
    w = useTopic(f, 0);
    QVERIFY(w);
    QHeaderView *header = w->LB1->horizontalHeader();
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    // Only the record file changed, so only it is rewritten. The catalogue keeps its original
    // bytes and encoding.
    QTest::mouseClick(w->ShowTopics, Qt::LeftButton);
    QCOMPARE(f.folder.read(QStringLiteral("Ärzte.txt")),
             QByteArray("G\xC3\xA4rtner\t3\t\t\t\nStra\xC3\x9F"
                        "e\t2\t\t\t\nM\xC3\xBCller\t1\t\t\t\n"));
    QCOMPARE(f.folder.read("tavixtopics.txt"), catalogue);
    // No file of a garbled name beside the real one.
    QCOMPARE(QDir(f.folder.dataPath()).entryList({QStringLiteral("*rzte.txt")}, QDir::Files),
             QStringList{QStringLiteral("Ärzte.txt")});
    // The Topics list shows every catalogue name decoded, whatever encoding its line had.
    const QAbstractItemModel *topics = Window1::existing()->LB1->model();
    QStringList titles;
    for (int r = 0; r < topics->rowCount(); ++r)
        titles.append(topics->index(r, 0).data().toString());
    QCOMPARE(titles, (QStringList{"Ärzte", "Gärten", "Medicines"}));
}

QTEST_MAIN(tst_Window2)
#include "tst_window2.moc"

void tst_Window2::fileChangedByAnotherProgramWhileShown_data()
{
    // change 0 empties the file in place, 1 cuts it to half its bytes in place, and 2 writes a
    // one-row file in its stead.
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("rowCount");
    // A big file's rows are kept where the file lies, until another program
    // asks for it.
    for (const int rowCount : {300, 90000}) {
        const QByteArray size = QByteArray::number(rowCount);
        QTest::addRow("emptied in place, %s rows", size.constData()) << 0 << rowCount;
        QTest::addRow("cut in half in place, %s rows", size.constData()) << 1 << rowCount;
        QTest::addRow("replaced by a shorter file, %s rows", size.constData()) << 2 << rowCount;
    }
}

// Another program cuts the record file short, or replaces it, while the
// Topic is shown: the window keeps showing, sorting and saving the rows it
// loaded, and the save puts them all back without losing the other version.
void tst_Window2::fileChangedByAnotherProgramWhileShown()
{
    QFETCH(int, change);
    QFETCH(int, rowCount);
    // Names that sort in the reverse of the file's order, all as long.
    const auto name = [rowCount](int i) { return "Row " + QByteArray::number(rowCount + i); };
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    QByteArray rows;
    // The file lists the names from highest to lowest. For 300 rows, "Row 599" comes first and
    // "Row 300" last, each followed by 40 x's.
    for (int i = 0; i < rowCount; ++i)
        rows += name(rowCount - 1 - i) + "\t" + QByteArray(40, 'x') + "\t\t\t\n";
    f.folder.write("Doctors.txt", rows);
    Window2 *w = useTopic(f, 0);
    QCOMPARE(w->rowModel()->rowCount(), rowCount);
    const QString path = f.folder.filePath("Doctors.txt");
    if (change == 2) {
        f.folder.write("Doctors.txt", "Other\t\t\t\t\n");
    } else {
        QFile file(path);
        // QFile::resize changes the same file in place: 0 empties it, and half the size cuts it
        // short.
        QVERIFY(file.resize(change == 0 ? 0 : rows.size() / 2));
    }
    // Scrolling near the end and repainting makes the view ask for rows the shortened or replaced
    // file no longer holds.
    w->LB1->setScrollPosition(rowCount - 50);
    w->LB1->viewport()->repaint();
    QHeaderView *header = w->LB1->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    w->LB1->viewport()->repaint();
    // After the ascending sort, row 0 is "Row 300" and the last row is "Row 599" for 300 rows.
    // Both come from the rows the window loaded.
    QCOMPARE(w->rowModel()->cellText(0, 0), QString::fromLatin1(name(0)));
    QCOMPARE(w->rowModel()->cellText(rowCount - 1, 0), QString::fromLatin1(name(rowCount - 1)));
    QTest::mouseClick(w->ShowTopics, Qt::LeftButton);
    QByteArray sorted;
    for (int i = 0; i < rowCount; ++i)
        sorted += name(i) + "\t" + QByteArray(40, 'x') + "\t\t\t\n";
    // The save writes every loaded row in sorted order, none lost to the changed file.
    QCOMPARE(f.folder.read("Doctors.txt"), sorted);
    // The sort is a change of the window's own, so the other program's
    // version is kept beside the file, and the user is told where, once.
    const QStringList kept =
        QDir(f.folder.dataPath())
            .entryList({QStringLiteral("Doctors (changed elsewhere *).txt")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    // The kept copy holds exactly what the other program left: the one-row file, the first half of
    // the bytes, or nothing.
    const QByteArray other = change == 2   ? QByteArray("Other\t\t\t\t\n")
                             : change == 1 ? rows.left(rows.size() / 2)
                                           : QByteArray();
    QCOMPARE(f.folder.read(kept.constFirst()), other);
    // The user is told once, and the message names the kept copy.
    QCOMPARE(f.fakes.messages.size(), 1);
    QVERIFY2(f.fakes.messages.constFirst().contains(kept.constFirst()),
             qPrintable(f.fakes.messages.constFirst()));
}

void tst_Window2::busyCursorWhileABigTopicLoadsSortsAndSaves_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("busy");
    // 30,000 rows must show the wait cursor; 100 rows must not.
    QTest::newRow("big Topic") << 30000 << true;
    QTest::newRow("small Topic") << 100 << false;
}

// Opening and sorting a big Topic show the wait cursor while they run;
// afterwards, and for a small Topic throughout, the cursor is the user's.
void tst_Window2::busyCursorWhileABigTopicLoadsSortsAndSaves()
{
    QFETCH(int, rows);
    QFETCH(bool, busy);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    QByteArray file;
    for (int i = 0; i < rows; ++i)
        file += "Name " + QByteArray::number(rows - i) + "\t" + QByteArray(40, 'p') + "\t\t\t\n";
    f.folder.write("Doctors.txt", file);
    // True only while an override cursor is set and its shape is the wait cursor.
    const auto waiting = [] {
        return QGuiApplication::overrideCursor() &&
               QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    Window1 *w1 = f.start();
    // The list's model exists before the Topic is loaded into it.
    WindowFixture::select(w1->LB1, 0);
    // The load is observed through the model's reset. If the wait cursor is set at that moment,
    // the load ran under it.
    bool waitedWhileLoading = false;
    QMetaObject::Connection loading;
    QObject watcher;
    // This connects only when a Window2 already exists. The connection's context is watcher, so it
    // ends when the test returns.
    const auto watchLoading = [&] {
        if (Window2 *w = Window2::existing())
            loading =
                QObject::connect(w->rowModel(), &QAbstractItemModel::modelReset, &watcher,
                                 [&] { waitedWhileLoading = waitedWhileLoading || waiting(); });
    };
    watchLoading();
    QTest::mouseClick(w1->UseTopic, Qt::LeftButton);
    Window2 *w = Window2::existing();
    if (!loading) {
        // The first "Use" made the window: load the Topic once more as it does.
        watchLoading();
        w->LoadTavix();
    }
    QCOMPARE(w->rowModel()->rowCount(), rows);
    QCOMPARE(waitedWhileLoading, busy);
    // Once the load returns, the override cursor is gone, even for a big Topic.
    QVERIFY(!QGuiApplication::overrideCursor());

    bool waitedWhileSorting = false;
    // The cursor is sampled when the model announces its layout change, which happens during the
    // sort.
    QObject::connect(w->rowModel(), &QAbstractItemModel::layoutAboutToBeChanged, &watcher,
                     [&] { waitedWhileSorting = waiting(); });
    QHeaderView *header = w->LB1->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    QCOMPARE(w->rowModel()->cellText(0, 0), QStringLiteral("Name 1"));
    QCOMPARE(waitedWhileSorting, busy);
    QVERIFY(!QGuiApplication::overrideCursor());

    // Saving leaves no override cursor behind, and the file begins with the sorted first row.
    QTest::mouseClick(w->ShowTopics, Qt::LeftButton);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(f.folder.read("Doctors.txt").startsWith("Name 1\t"));
}
