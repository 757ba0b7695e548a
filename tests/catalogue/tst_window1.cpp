/*
 * Drives the Topics window, Window1, through the user's clicks and checks what it shows, asks and
 * saves. Each test builds a WindowFixture, writes the needed files into its test folder before
 * f.start(), and then clicks buttons. The fixture's fakes record every message and confirmation
 * instead of showing a box, and answer confirmations from confirmAnswers, so answers must be
 * queued before the click that asks. The tests cover layout and focus order, adding, updating and
 * deleting Topics, how record files follow renames and deletes, the trash, window placement and
 * stored geometry, sorting and dragging, and double-clicks. Only realMessageBoxIsAnswered works
 * without the fakes.
 */
#include "WindowEdges.h"
#include "WindowFixture.h"

#include "widgets/FileErrors.h"

#include "records/RecordFile.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

using namespace tavix;

namespace {
// Three catalogue lines in the saved format. Tests compare the file with this to show nothing was
// written.
const QByteArray ThreeTopics = "Doctors\tName\tPhone\tAddress\t\t\n"
                               "Medicines\tName\tDose\t\t\t\n"
                               "Contractors\tTrade\t\t\t\t\n";

// Clears all five fields, then types into the first ones with key clicks, so input passes the
// fields' own filters and length limits. Fields past the end of texts stay empty.
void typeFields(Window1 *w, const QStringList &texts)
{
    QLineEdit *fields[] = {w->TextField1, w->TextField2, w->TextField3, w->TextField4,
                           w->TextField5};
    for (int i = 0; i < 5; ++i) {
        fields[i]->clear();
        if (i < texts.size())
            QTest::keyClicks(fields[i], texts[i]);
    }
}

// The Topics window with "Topic 0" to "Topic 59", more than the list shows.
Window1 *startWithManyTopics(WindowFixture &f)
{
    // Each line is a name followed by five tabs, that is four empty cells plus the closing tab.
    QByteArray many;
    for (int i = 0; i < 60; ++i)
        many += "Topic " + QByteArray::number(i) + "\t\t\t\t\t\n";
    // The file must exist before start(), because the window reads the catalogue when it opens.
    f.folder.write("tavixtopics.txt", many);
    return f.start();
}

QStringList fields(const Window1 *w)
{
    // Returns the five field texts in on-screen order, ready to compare with one expected list.
    return {w->TextField1->text(), w->TextField2->text(), w->TextField3->text(),
            w->TextField4->text(), w->TextField5->text()};
}
} // namespace

class tst_Window1 : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void selectingFillsFields();
    void addTopic_data();
    void addTopic();
    void updateRefusals_data();
    void updateRefusals();
    void caseOnlyUpdateAsksNothingAndKeepsFile();
    void renameMovesRecordFile_data();
    void renameMovesRecordFile();
    void caseTwinsKeepTheirOwnFiles_data();
    void caseTwinsKeepTheirOwnFiles();
    void renameNeverWritesThroughALinkOutOfTheFolder_data();
    void renameNeverWritesThroughALinkOutOfTheFolder();
    void renameOntoALinkToItsOwnFileKeepsTheRows();
    void deleteTopic_data();
    void deleteTopic();
    void deleteKeepsScrollPosition();
    void addedTopicIsScrolledIntoView();
    void fieldsNeverPassTabsOrLineBreaks();
    void untouchedLongValuesAreSavedWhole_data();
    void untouchedLongValuesAreSavedWhole();
    void unusableTopicFromFileCannotBeUsed();
    void placementOnOpen_data();
    void placementOnOpen();
    void movesAndResizesAreRecorded();
    void storedSizeBroughtWithinLimits();
    void headingSortAndDragChangeSavedOrder();
    void selectionCannotBeClearedByClicking();
    void doubleClickActsAsUse_data();
    void doubleClickActsAsUse();
    void realMessageBoxIsAnswered();
    void unreadableCatalogueIsNotOverwritten();
};

void tst_Window1::layout()
{
    WindowFixture f;
    Window1 *w = f.start();
    QCOMPARE(w->windowTitle(), QStringLiteral("Topics Window"));
    // Content excludes the menu bar, which placementOnOpen shows lies above these 280 points.
    QCOMPARE(w->content()->size(), QSize(600, 280));
    QCOMPARE(w->LB1->geometry(), QRect(20, 50, 560, 98));
    QCOMPARE(w->TextField1->geometry(), QRect(16, 190, 112, 22));
    QCOMPARE(w->MyQuit->geometry(), QRect(478, 240, 100, 20));
    // FocusHere sits at x 630, past the 600-wide content, so it can hold focus while staying out
    // of sight.
    QCOMPARE(w->FocusHere->geometry(), QRect(630, 16, 25, 22));
    // Typing into the third field is limited to 15 characters. untouchedLongValuesAreSavedWhole
    // shows longer stored values still appear.
    QCOMPARE(w->TextField3->maxLength(), 15);
    QVERIFY(w->AddTopic->font().bold());
    QCOMPARE(w->LB1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Sort"));
    QCOMPARE(w->LB1->model()->columnCount(), 5);
    const QStringList buttons{w->AddTopic->text(), w->MyUpdate->text(), w->MyDelete->text(),
                              w->UseTopic->text(), w->MyQuit->text()};
    QCOMPARE(buttons, (QStringList{"Add Topic", "Update", "Delete", "Use", "Quit"}));
    // No visible field holds the focus after opening.
    QTRY_COMPARE(w->focusWidget(), static_cast<QWidget *>(w->FocusHere));

    // Taller: the list grows, the bottom-locked controls keep their distance.
    w->setHeight(380);
    // QTRY waits until the resize has reached the content.
    QTRY_COMPARE(w->content()->height(), 380);
    // The 100 added points all go to the list (98 to 198 high), and the fields and Quit move down
    // by the same 100.
    QCOMPARE(w->LB1->geometry(), QRect(20, 50, 560, 198));
    QCOMPARE(w->TextField1->geometry(), QRect(16, 290, 112, 22));
    QCOMPARE(w->MyQuit->geometry(), QRect(478, 340, 100, 20));

    // The TAB key visits the hidden field between "Update" and "Use".
    QList<QWidget *> chain;
    QWidget *next = w->AddTopic;
    // Collects five Tab stops starting at AddTopic, skipping widgets whose focus policy lacks Tab
    // focus.
    for (int i = 0; i < 5; ++i) {
        chain.append(next);
        next = next->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
    }
    // The Tab order is not the buttons' visual order: Delete comes last, after Use.
    QCOMPARE(chain,
             (QList<QWidget *>{w->AddTopic, w->MyUpdate, w->FocusHere, w->UseTopic, w->MyDelete}));
}

void tst_Window1::selectingFillsFields()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", ThreeTopics);
    Window1 *w = f.start();
    WindowFixture::select(w->LB1, 1);
    // Selecting row 1 copies all five of its cells into the fields, empty ones included.
    QCOMPARE(fields(w), (QStringList{"Medicines", "Name", "Dose", "", ""}));
    WindowFixture::select(w->LB1, 0);
    QCOMPARE(fields(w), (QStringList{"Doctors", "Name", "Phone", "Address", ""}));
}

void tst_Window1::addTopic_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("fieldsAfter");

    const QStringList existing{"Doctors", "Medicines", "Contractors"};
    // Each row gives the typed fields, the catalogue's names afterwards, the messages shown and
    // the fields left afterwards.
    QTest::newRow("new") << QStringList{"Pets", "Name", "", "Vet", ""}
                         << existing + QStringList{"Pets"} << QStringList{}
                         << QStringList{"", "", "", "", ""};
    // With no name, the first four fields are cleared but the fifth keeps "d", as fieldsAfter
    // records.
    QTest::newRow("empty name")
        << QStringList{"", "a", "b", "c", "d"} << existing
        << QStringList{"The Topic must have a name and the name must be unique!"}
        << QStringList{"", "", "", "", "d"};
    // The duplicate check ignores case, so "doctors" is refused; only the name field is cleared.
    QTest::newRow("duplicate in other case")
        << QStringList{"doctors", "a", "b", "c", "d"} << existing
        << QStringList{"Sorry, that Topic already exists!  Try another name."}
        << QStringList{"", "a", "b", "c", "d"};
    // Names are not trimmed: "Doctors " with a blank is distinct and is added.
    QTest::newRow("trailing blank is another name")
        << QStringList{"Doctors ", "", "", "", ""} << existing + QStringList{"Doctors "}
        << QStringList{} << QStringList{"", "", "", "", ""};
    // "TavixTopics" differs from the catalogue file's name only in case, yet it is refused.
    QTest::newRow("name of the catalogue file")
        << QStringList{"TavixTopics", "", "", "", ""} << existing
        << QStringList{"Sorry, that name cannot be used for a Topic!  Try another name."}
        << QStringList{"", "", "", "", ""};
    // A name holding a path part is refused, with the same message as the catalogue's name.
    QTest::newRow("path")
        << QStringList{"../x", "", "", "", ""} << existing
        << QStringList{"Sorry, that name cannot be used for a Topic!  Try another name."}
        << QStringList{"", "", "", "", ""};
}

void tst_Window1::addTopic()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, topics);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, fieldsAfter);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", ThreeTopics);
    Window1 *w = f.start();
    typeFields(w, typed);
    QTest::mouseClick(w->AddTopic, Qt::LeftButton);
    // Messages are compared as a whole list, so any extra message also fails.
    QCOMPARE(f.fakes.messages, messages);
    QCOMPARE(WindowFixture::column(w->LB1->rowModel(), 0), topics);
    QCOMPARE(fields(w), fieldsAfter);
    // After any add, whether accepted or refused, nothing stays selected and the name field takes
    // focus.
    QCOMPARE(w->LB1->ListIndex(), -1);
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->TextField1));
    // Adding saves nothing: the catalogue changes at the next save.
    QCOMPARE(f.folder.read("tavixtopics.txt"), ThreeTopics);
}

void tst_Window1::updateRefusals_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("message");

    // No selection and an empty name both give the same message, and neither asks for
    // confirmation.
    QTest::newRow("nothing selected") << -1 << "Pets"
                                      << "First, click on a Topic to update!";
    QTest::newRow("empty name") << 0 << ""
                                << "First, click on a Topic to update!";
    // Names clash regardless of case: "MEDICINES" hits the existing "Medicines".
    QTest::newRow("another Topic's name")
        << 0 << "MEDICINES"
        << "Sorry, that Topic already exists!  You cannot update!";
    QTest::newRow("unusable name")
        << 0 << "a/b"
        << "Sorry, that name cannot be used for a Topic!  You cannot update!";
}

void tst_Window1::updateRefusals()
{
    QFETCH(int, selected);
    QFETCH(QString, typedName);
    QFETCH(QString, message);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", ThreeTopics);
    Window1 *w = f.start();
    if (selected >= 0)
        WindowFixture::select(w->LB1, selected);
    w->TextField1->setText(typedName);
    QTest::mouseClick(w->MyUpdate, Qt::LeftButton);
    // Exactly one message is shown, no confirmation is asked, and the catalogue's names stay as
    // they were.
    QCOMPARE(f.fakes.messages, QStringList{message});
    QVERIFY(f.fakes.confirmations.isEmpty());
    QCOMPARE(WindowFixture::column(w->LB1->rowModel(), 0),
             (QStringList{"Doctors", "Medicines", "Contractors"}));
    // A refusal keeps both the selection and the typed name, so the user can correct it.
    QCOMPARE(w->LB1->ListIndex(), selected);
    QCOMPARE(w->TextField1->text(), typedName);
}

void tst_Window1::caseOnlyUpdateAsksNothingAndKeepsFile()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", ThreeTopics);
    f.folder.write("Doctors.txt", "Dr A\t\t\t\t\n");
    Window1 *w = f.start();
    WindowFixture::select(w->LB1, 0);
    // The new name differs from the old one only in letter case; the column names change too.
    typeFields(w, {"DOCTORS", "Name", "Phone", "Street", "Zip"});
    QTest::mouseClick(w->MyUpdate, Qt::LeftButton);
    // A change of case alone is not treated as a rename: nothing is asked or told.
    QVERIFY(f.fakes.confirmations.isEmpty());
    QVERIFY(f.fakes.messages.isEmpty());
    QCOMPARE(w->LB1->rowModel()->rows().rowTexts(0),
             (QStringList{"DOCTORS", "Name", "Phone", "Street", "Zip"}));
    // After the update the fields empty and focus moves to the hidden FocusHere.
    QCOMPARE(fields(w), (QStringList{"", "", "", "", ""}));
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->FocusHere));
    // The record file keeps its old name and its contents.
    QCOMPARE(f.folder.read("Doctors.txt"), QByteArray("Dr A\t\t\t\t\n"));
    // The Topic still finds its rows under the old letter case.
    QCOMPARE(loadRecords(QStringLiteral("DOCTORS")).value.rowCount(), 1);
}

void tst_Window1::renameMovesRecordFile_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<bool>("targetExists");

    // The columns are the confirmation answer, whether Doctors.txt exists, and whether
    // Physicians.txt already exists.
    QTest::newRow("OK") << true << true << false;
    QTest::newRow("Cancel") << false << true << false;
    QTest::newRow("never opened") << true << false << false;
    QTest::newRow("OK over a file already there") << true << true << true;
}

void tst_Window1::renameMovesRecordFile()
{
    QFETCH(bool, ok);
    QFETCH(bool, hasFile);
    QFETCH(bool, targetExists);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", ThreeTopics);
    if (hasFile)
        f.folder.write("Doctors.txt", "Dr A\t1\t2\t3\t\n");
    if (targetExists)
        f.folder.write("Physicians.txt", "stale\t\t\t\t\n");
    Window1 *w = f.start();
    w->TextField2->setFocus();
    WindowFixture::select(w->LB1, 0);
    w->TextField1->setText("Physicians");
    // One queued answer serves the single rename confirmation.
    f.fakes.confirmAnswers = {ok};
    QTest::mouseClick(w->MyUpdate, Qt::LeftButton);
    QCOMPARE(f.fakes.confirmations,
             QStringList{"Are you sure that you want to change the Topic's name from Doctors to "
                         "Physicians?"});
    // Cancelling keeps the old name, but the fields are still cleared and the selection dropped.
    QCOMPARE(w->LB1->rowModel()->cellText(0, 0), ok ? QString("Physicians") : QString("Doctors"));
    QCOMPARE(fields(w), (QStringList{"", "", "", "", ""}));
    QCOMPARE(w->LB1->ListIndex(), -1);
    // Doctors.txt remains only when there was one and the rename was cancelled; "never opened" has
    // no file to move.
    QCOMPARE(f.folder.exists("Doctors.txt"), hasFile && !ok);
    if (ok && hasFile)
        QCOMPARE(f.folder.read("Physicians.txt"), QByteArray("Dr A\t1\t2\t3\t\n"));
    // Physicians.txt exists afterwards when a file was moved there or one was already there.
    QCOMPARE(f.folder.exists("Physicians.txt"), (ok && hasFile) || targetExists);
    // Rows already at the new name are another's: kept aside, and told once.
    const QStringList aside =
        QDir(f.folder.dataPath())
            .entryList({QStringLiteral("Physicians (changed elsewhere *).txt")}, QDir::Files);
    // Only a confirmed move onto an existing file sets that file aside as "Physicians (changed
    // elsewhere …).txt". One message from keptAsideText names both paths.
    if (ok && hasFile && targetExists) {
        QCOMPARE(aside.size(), 1);
        QCOMPARE(f.folder.read(aside.first()), QByteArray("stale\t\t\t\t\n"));
        QCOMPARE(f.fakes.messages,
                 QStringList{tavix::keptAsideText(f.folder.filePath("Physicians.txt"),
                                                  f.folder.filePath(aside.first()))});
    } else {
        QCOMPARE(aside, QStringList());
        // Otherwise an existing Physicians.txt is left as it was, and nothing is told.
        if (targetExists)
            QCOMPARE(f.folder.read("Physicians.txt"), QByteArray("stale\t\t\t\t\n"));
        QVERIFY(f.fakes.messages.isEmpty());
    }
}

void tst_Window1::caseTwinsKeepTheirOwnFiles_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<int>("row");
    // Each row gives the second catalogue name, whether to rename instead of delete, and which row
    // to select.
    QTest::newRow("Shift+Delete NOTES") << "NOTES" << false << 1;
    QTest::newRow("rename NOTES to Memos") << "NOTES" << true << 1;
    QTest::newRow("Shift+Delete the second Notes") << "Notes" << false << 1;
    QTest::newRow("Shift+Delete the first Notes") << "Notes" << false << 0;
    QTest::newRow("rename the second Notes to Memos") << "Notes" << true << 1;
}

// A merged catalogue may hold Notes and NOTES: the file of one is never taken
// for the other's. It may also name a Topic twice, both showing one file:
// deleting or renaming one of them leaves the other its rows.
void tst_Window1::caseTwinsKeepTheirOwnFiles()
{
    QFETCH(QString, twin);
    QFETCH(bool, rename);
    QFETCH(int, row);
    // With sameName the catalogue lists "Notes" twice, and both entries point to Notes.txt.
    const bool sameName = twin == u"Notes";
    WindowFixture f;
    f.folder.write("tavixtopics.txt", "Notes\t\t\t\t\t\n" + twin.toUtf8() + "\t\t\t\t\t\n");
    f.folder.write("Notes.txt", "Milk\t\t\t\t\n");
    Window1 *w = f.start();
    // Opened, NOTES shows none of Notes' rows.
    QCOMPARE(loadRecords(twin).value.rowCount(), sameName ? 1 : 0);
    WindowFixture::select(w->LB1, row);
    // Shift skips the delete confirmation; the rename still consumes the queued answer.
    f.fakes.shift = true;
    f.fakes.confirmAnswers = {true};
    if (rename) {
        w->TextField1->setText("Memos");
        QTest::mouseClick(w->MyUpdate, Qt::LeftButton);
    } else {
        QTest::mouseClick(w->MyDelete, Qt::LeftButton);
    }
    QCOMPARE(WindowFixture::column(w->LB1->rowModel(), 0),
             rename ? QStringList({"Notes", "Memos"}) : QStringList{"Notes"});
    // Notes.txt survives every case. When "Notes" is listed twice and the second is renamed to
    // Memos, Memos.txt gets a copy of the rows, and the first "Notes" keeps its file. Renaming
    // NOTES leaves Memos.txt reading empty, since NOTES had no rows.
    QCOMPARE(f.folder.read("Notes.txt"), QByteArray("Milk\t\t\t\t\n"));
    QCOMPARE(f.folder.read("Memos.txt"),
             rename && sameName ? QByteArray("Milk\t\t\t\t\n") : QByteArray());
    QVERIFY2(f.fakes.messages.isEmpty(), qPrintable(f.fakes.messages.join(u'\n')));
}

void tst_Window1::renameNeverWritesThroughALinkOutOfTheFolder_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("dangling link") << true;
    QTest::newRow("link to a file elsewhere") << false;
}

// The rename is refused as a failed save; the Topic keeps its name and rows,
// and nothing is written outside the data folder.
void tst_Window1::renameNeverWritesThroughALinkOutOfTheFolder()
{
    QFETCH(bool, dangling);
    WindowFixture f;
    // The link target lies in a temporary directory outside the data folder.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("target.txt");
    // In the dangling case the target file is never created.
    if (!dangling) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("theirs\n");
    }
    f.folder.write("tavixtopics.txt", "Pets\tKind\t\t\t\t\n");
    f.folder.write("Pets.txt", "Rex\tdog\t\t\t\n");
    // Vet.txt is a symbolic link inside the data folder that points outside it.
    QVERIFY(QFile::link(target, f.folder.filePath("Vet.txt")));
    Window1 *w = f.start();
    WindowFixture::select(w->LB1, 0);
    w->TextField1->setText("Vet");
    f.fakes.confirmAnswers = {true};
    QTest::mouseClick(w->MyUpdate, Qt::LeftButton);

    // The path in the message uses native separators.
    QCOMPARE(f.fakes.messages,
             QStringList{QStringLiteral("Sorry, the file \"%1\" could not be saved!  It is a link "
                                        "to a place outside the data folder.")
                             .arg(QDir::toNativeSeparators(f.folder.filePath("Vet.txt")))});
    QCOMPARE(WindowFixture::column(w->LB1->rowModel(), 0), QStringList{"Pets"});
    QCOMPARE(f.folder.read("Pets.txt"), QByteArray("Rex\tdog\t\t\t\n"));
    QFile file(target);
    // A dangling target must still be absent, and an existing one must keep its bytes.
    QCOMPARE(file.exists(), !dangling);
    if (!dangling) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("theirs\n"));
    }
}

// Vet.txt leads to Pets.txt: the rows written there are Pets.txt itself,
// which must not be removed after.
void tst_Window1::renameOntoALinkToItsOwnFileKeepsTheRows()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", "Pets\tKind\t\t\t\t\n");
    f.folder.write("Pets.txt", "Rex\tdog\t\t\t\n");
    // The relative target "Pets.txt" resolves next to the link, so Vet.txt leads back to Pets.txt.
    QVERIFY(QFile::link(QStringLiteral("Pets.txt"), f.folder.filePath("Vet.txt")));
    Window1 *w = f.start();
    WindowFixture::select(w->LB1, 0);
    w->TextField1->setText("Vet");
    f.fakes.confirmAnswers = {true};
    QTest::mouseClick(w->MyUpdate, Qt::LeftButton);
    QVERIFY2(f.fakes.messages.isEmpty(), qPrintable(f.fakes.messages.join(u'\n')));
    QCOMPARE(WindowFixture::column(w->LB1->rowModel(), 0), QStringList{"Vet"});
    // No message, the Topic is renamed, and the rows can still be read through Vet.txt.
    QCOMPARE(f.folder.read("Vet.txt"), QByteArray("Rex\tdog\t\t\t\n"));
}

void tst_Window1::deleteTopic_data()
{
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("hasTrash");
    QTest::addColumn<bool>("deleted");

    // The columns are whether Shift is held, the queued answers, whether a trash can be made, and
    // whether the Topic ends up deleted.
    QTest::newRow("confirmed") << false << QList<bool>{true} << true << true;
    QTest::newRow("cancelled") << false << QList<bool>{false} << true << false;
    QTest::newRow("shift asks nothing") << true << QList<bool>{} << true << true;
    QTest::newRow("no trash: kept aside") << true << QList<bool>{} << false << true;
}

void tst_Window1::deleteTopic()
{
    QFETCH(bool, shift);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, hasTrash);
    QFETCH(bool, deleted);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", ThreeTopics);
    f.folder.write("Medicines.txt", "Aspirin\t\t\t\t\n");
    f.folder.write("Doctors.txt", "Dr A\t\t\t\t\n");
    if (!hasTrash) {
        // A file where the trash's folder would be: no trash can be made.
        QFile blocker(f.folder.sharePath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    Window1 *w = f.start();
    WindowFixture::select(w->LB1, 1);
    // What the field holds does not matter: the selected Topic is deleted.
    w->TextField1->setText("Doctors");
    f.fakes.shift = shift;
    f.fakes.confirmAnswers = answers;
    QTest::mouseClick(w->MyDelete, Qt::LeftButton);
    // The confirmation is asked only without Shift.
    QCOMPARE(f.fakes.confirmations,
             shift ? QStringList{}
                   : QStringList{"Are you sure that you want to delete this topic?"});
    QCOMPARE(f.folder.exists("Medicines.txt"), !deleted);
    // The Topic named in the field is not touched, even though its name was typed there.
    QVERIFY(f.folder.exists("Doctors.txt"));
    QVERIFY(f.fakes.messages.isEmpty());
    // The rows of a deleted Topic can still be brought back from the trash,
    // with the trash's note of where the file was.
    const bool trashed = deleted && hasTrash;
    // Where no trash can take them, they stay in the data folder, aside.
    const QStringList aside =
        QDir(f.folder.dataPath())
            .entryList({QStringLiteral("Medicines (deleted *).txt")}, QDir::Files);
    // Exactly one aside copy exists, and only when the Topic was deleted with no trash available.
    QCOMPARE(aside.size(), deleted && !hasTrash ? 1 : 0);
    if (!aside.isEmpty())
        QCOMPARE(f.folder.read(aside.first()), QByteArray("Aspirin\t\t\t\t\n"));
    QFile inTrash(f.folder.trashedPath("Medicines.txt"));
    QCOMPARE(inTrash.exists(), trashed);
    // These relative paths are checked against the current working directory.
    QVERIFY2(!QFile::exists("files/Medicines.txt") && !QFile::exists("info"),
             "a trash of its own making below the current folder");
    if (trashed) {
        QVERIFY(inTrash.open(QIODevice::ReadOnly));
        QCOMPARE(inTrash.readAll(), QByteArray("Aspirin\t\t\t\t\n"));
        QFile info(f.folder.trashInfoPath("Medicines.txt"));
        QVERIFY2(info.open(QIODevice::ReadOnly), qPrintable(info.fileName()));
        const QByteArray note = info.readAll();
        // The trash note must hold a "Path=" entry with the file's full path, percent-encoded with
        // slashes kept.
        QVERIFY2(note.contains(QByteArray("Path=") +
                               QUrl::toPercentEncoding(f.folder.filePath("Medicines.txt"), "/")),
                 note.constData());
    }
    QCOMPARE(w->LB1->ListIndex(), -1);
    QCOMPARE(fields(w), (QStringList{"", "", "", "", ""}));
    // A confirmed delete rewrites the catalogue without the Topic; a cancelled one leaves the file
    // byte for byte.
    if (deleted) {
        QCOMPARE(WindowFixture::column(w->LB1->rowModel(), 0),
                 (QStringList{"Doctors", "Contractors"}));
        // The catalogue is saved at once.
        QCOMPARE(f.folder.read("tavixtopics.txt"),
                 QByteArray("Doctors\tName\tPhone\tAddress\t\t\nContractors\tTrade\t\t\t\t\n"));
    } else {
        QCOMPARE(f.folder.read("tavixtopics.txt"), ThreeTopics);
    }

    f.fakes.messages.clear();
    // Nothing is selected after the first delete, so a second click only tells the user to pick a
    // row.
    QTest::mouseClick(w->MyDelete, Qt::LeftButton);
    QCOMPARE(f.fakes.messages, QStringList{"First, click on a row to delete!"});
}

void tst_Window1::deleteKeepsScrollPosition()
{
    WindowFixture f;
    Window1 *w = startWithManyTopics(f);
    // The list is scrolled to row 30 and row 32, "Topic 32", is selected.
    w->LB1->setScrollPosition(30);
    w->LB1->setListIndex(32);
    f.fakes.shift = true;
    // Shift deletes without a confirmation, so no answer is queued.
    QTest::mouseClick(w->MyDelete, Qt::LeftButton);
    QCOMPARE(w->LB1->rowModel()->rowCount(), 59);
    // The scroll stays at 30, and row 32 now holds "Topic 33", the row after the deleted one.
    QCOMPARE(w->LB1->ScrollPosition(), 30);
    QCOMPARE(w->LB1->rowModel()->cellText(32, 0), QStringLiteral("Topic 33"));
}

void tst_Window1::addedTopicIsScrolledIntoView()
{
    WindowFixture f;
    Window1 *w = startWithManyTopics(f);
    // Waits until the window is shown, so visualRect and the viewport have real geometry.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    WindowFixture::select(w->LB1, 1);
    typeFields(w, {"Gardeners", "Name"});
    QTest::mouseClick(w->AddTopic, Qt::LeftButton);

    QCOMPARE(f.fakes.messages, QStringList());
    QCOMPARE(w->LB1->rowModel()->rowCount(), 61);
    // The new Topic is row 60 of 61, past what the list shows at first, so the list must scroll to
    // it.
    const QRect added = w->LB1->visualRect(w->LB1->model()->index(60, 0));
    QVERIFY2(w->LB1->viewport()->rect().contains(added), "the added Topic is out of view");
    QCOMPARE(w->LB1->ListIndex(), -1);
    QCOMPARE(fields(w), (QStringList{"", "", "", "", ""}));
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->TextField1));
}

void tst_Window1::fieldsNeverPassTabsOrLineBreaks()
{
    WindowFixture f;
    Window1 *w = f.start();
    // setText bypasses typing. Each tab or line break reaches the catalogue as a single space:
    // "Tab\there" becomes "Tab here".
    w->TextField1->setText("Tab\there");
    w->TextField2->setText("line\nbreak");
    QTest::mouseClick(w->AddTopic, Qt::LeftButton);
    QCOMPARE(w->LB1->rowModel()->rows().rowTexts(0),
             (QStringList{"Tab here", "line break", "", "", ""}));
}

void tst_Window1::untouchedLongValuesAreSavedWhole_data()
{
    QTest::addColumn<QStringList>("topic");
    QTest::addColumn<int>("edited");
    QTest::addColumn<QString>("typed");

    // Each row gives the stored cells, the field to retype and the text typed into it.
    QTest::newRow("16-character name: a column name changed")
        << QStringList{"Contractors2024x", "Trade", "", "", ""} << 2 << "Region";
    QTest::newRow("every value over 15: column 4 changed")
        << QStringList{"A Topic of twenty-two", QString(20, u'a'), QString(30, u'b'),
                       QString(16, u'c'), QString(40, u'd')}
        << 4 << "Zip";
    QTest::newRow("long column names: name changed in letter case only")
        << QStringList{"Doctors", QString(16, u'a'), "Phone", QString(50, u'c'), ""} << 0
        << "DOCTORS";
    // The name has 12001 characters; the fields show at most 10000.
    QTest::newRow("name longer than a field shows: column 1 changed")
        << QStringList{QString(12000, u'n') + u'!', "", "", "", ""} << 1 << "Name";
}

// A catalogue may hold longer names than can be typed: selecting the Topic
// shows them whole, and "Update" keeps whole what the user did not change;
// the Topic is not renamed when its name was not touched.
void tst_Window1::untouchedLongValuesAreSavedWhole()
{
    QFETCH(QStringList, topic);
    QFETCH(int, edited);
    QFETCH(QString, typed);
    // Builds a line in the saved format: cells joined by tabs, then a tab and a newline.
    const auto line = [](const QStringList &cells) { return cells.join(u'\t').toUtf8() + "\t\n"; };
    WindowFixture f;
    const QByteArray other = "Medicines\tName\t\t\t\t\n";
    f.folder.write("tavixtopics.txt", line(topic) + other);
    Window1 *w = f.start();
    WindowFixture::select(w->LB1, 0);
    const QStringList shown = fields(w);
    for (int i = 0; i < 5; ++i) {
        // Each field must show the start of its cell, cut to min(size, 10000): 16 characters show
        // all 16 despite the 15-character typing limit, while 12001 show 10000.
        QVERIFY2(topic[i].startsWith(shown[i]) &&
                     shown[i].size() == std::min<qsizetype>(topic[i].size(), 10000),
                 qPrintable(QStringLiteral("field %1 shows %2 of %3 characters")
                                .arg(i + 1)
                                .arg(shown[i].size())
                                .arg(topic[i].size())));
    }
    QLineEdit *field = QList<QLineEdit *>{w->TextField1, w->TextField2, w->TextField3,
                                          w->TextField4, w->TextField5}[edited];
    field->setFocus();
    // Ctrl+A selects the whole field so the typed text replaces it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, typed);
    QTest::mouseClick(w->MyUpdate, Qt::LeftButton);
    // No confirmation appears, since the name is untouched or only changes case.
    QVERIFY2(f.fakes.confirmations.isEmpty(), qPrintable(f.fakes.confirmations.join(u'\n')));
    QVERIFY(f.fakes.messages.isEmpty());
    // Closing the window saves the catalogue, as the file read next shows.
    w->close();

    QStringList expected = topic;
    expected[edited] = typed;
    // Only the edited cell differs; every other cell, however long, is saved whole.
    QCOMPARE(f.folder.read("tavixtopics.txt"), line(expected) + other);
}

void tst_Window1::unusableTopicFromFileCannotBeUsed()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", "../outside\t\t\t\t\t\n");
    Window1 *w = f.start();
    // The unusable name is still listed as read.
    QCOMPARE(w->LB1->rowModel()->cellText(0, 0), QStringLiteral("../outside"));
    WindowFixture::select(w->LB1, 0);
    QTest::mouseClick(w->UseTopic, Qt::LeftButton);
    // Use is refused with one message: no Topic is set, no Window2 opens, and Window1 stays.
    QCOMPARE(f.fakes.messages.size(), 1);
    QVERIFY(f.fakes.messages.first().contains("cannot be used"));
    QVERIFY(Module1::MyTopic.isEmpty());
    QVERIFY(!Window2::existing());
    QVERIFY(Window1::existing());
}

void tst_Window1::placementOnOpen_data()
{
    // Room: the usable height left under the whole window, menu bar included,
    // put at its stored top.
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("lifted");

    // The room is -120 or -1 when the window would end below the usable area, so it is lifted. At
    // 0 or 600 it keeps its stored top of 150.
    QTest::newRow("short screen") << -120 << true;
    QTest::newRow("one point short") << -1 << true;
    QTest::newRow("exactly fits") << 0 << false;
    QTest::newRow("tall screen") << 600 << false;
}

void tst_Window1::placementOnOpen()
{
    QFETCH(int, room);
    QFETCH(bool, lifted);
    WindowFixture f;
    // The prefs text stores Window1 at top 150, left 170, width 600, height 280.
    Window1 *w = f.start("#Window1Position 150,170,600,280\n#Window2Position 100,100,800,400\n");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The menu bar sits inside the window, above the 280 points of content.
    const int whole = w->geometry().height();
    QVERIFY2(whole > 280, "the window shows no menu bar of its own");
    // The first window exists only to measure its whole height; a new one is opened under the
    // chosen screen height.
    delete w;

    // With room -1 the window would end one point below the usable area, so it must be lifted to
    // end exactly at it.
    f.fakes.screenHeight = 150 + whole + room;
    w = Window1::instance();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (lifted)
        verifyWindowEndsAt(w, f.fakes.screenHeight);
    else
        QCOMPARE(w->Top(), 150);
    QCOMPARE(w->Left(), 170);
    QCOMPARE(w->Height(), 280);
    // The position applied while opening never replaces the stored one.
    QCOMPARE(prefModule::Window1Top, 150);
    w->close();
    QCOMPARE(f.folder.read("tavix.txt").split('\n').first(),
             QByteArray("#Window1Position 150,170,600,280"));
}

void tst_Window1::movesAndResizesAreRecorded()
{
    WindowFixture f;
    Window1 *w = f.start();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Moves the window while keeping its size, then resizes its height.
    w->setGeometry(QRect(QPoint(210, 220), w->geometry().size()));
    w->setHeight(350);
    // QTRY waits until the preferences follow the move and resize.
    QTRY_COMPARE(prefModule::Window1Top, 220);
    QCOMPARE(prefModule::Window1Left, 210);
    QTRY_COMPARE(prefModule::Window1Height, 350);
    QCOMPARE(prefModule::Window1Width, 600);
    // The width stays fixed at 600: a request for 900 is ignored.
    w->setWidth(900);
    QCOMPARE(w->Width(), 600);
    w->close();

    // A new window opens where the old one was left.
    QTRY_VERIFY(!Window1::existing());
    Window1 *again = Window1::instance();
    QCOMPARE(again->Top(), 220);
    QCOMPARE(again->Left(), 210);
    QCOMPARE(again->Height(), 350);
}

void tst_Window1::storedSizeBroughtWithinLimits()
{
    WindowFixture f;
    // The prefs text holds a line for Window2 only. Window1 still opens at 600 by 280, and that
    // height reaches the preferences.
    Window1 *w = f.start("#Window2Position 1,2,800,300\n");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->Width(), 600);
    QCOMPARE(w->Height(), 280);
    QTRY_COMPARE(prefModule::Window1Height, 280);
}

void tst_Window1::headingSortAndDragChangeSavedOrder()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", "b10\t\t\t\t\t\nB2\t\t\t\t\t\na\t\t\t\t\t\n");
    Window1 *w = f.start();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QHeaderView *header = w->LB1->horizontalHeader();
    // A point inside the heading of column 0, at half the header's height.
    const QPoint heading(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
    // Sorting ignores case and compares digits as numbers: B2 comes before b10 because 2 is less
    // than 10. The second click reverses the order.
    QCOMPARE(WindowFixture::column(w->LB1->rowModel(), 0), (QStringList{"a", "B2", "b10"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
    QCOMPARE(WindowFixture::column(w->LB1->rowModel(), 0), (QStringList{"b10", "B2", "a"}));

    // A row dragged onto the first row takes its place.
    RowTableModel *model = w->LB1->rowModel();
    // Drags row 2 ("a") onto row 0.
    std::unique_ptr<QMimeData> drag(model->mimeData({model->index(2, 0)}));
    QVERIFY(model->canDropMimeData(drag.get(), Qt::MoveAction, -1, -1, model->index(0, 0)));
    model->dropMimeData(drag.get(), Qt::MoveAction, -1, -1, model->index(0, 0));
    // "a" takes row 0 and the others move down one.
    QCOMPARE(WindowFixture::column(model, 0), (QStringList{"a", "b10", "B2"}));
    // Saving writes the order now shown, not the order first read.
    w->SaveTavixTopics();
    QCOMPARE(f.folder.read("tavixtopics.txt"),
             QByteArray("a\t\t\t\t\t\nb10\t\t\t\t\t\nB2\t\t\t\t\t\n"));
}

void tst_Window1::selectionCannotBeClearedByClicking()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", ThreeTopics);
    Window1 *w = f.start();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    WindowFixture::select(w->LB1, 1);
    const QRect cell = w->LB1->visualRect(w->LB1->model()->index(1, 0));
    // A Ctrl-click on the selected row does not deselect it, and neither does a click on the
    // list's empty part.
    QTest::mouseClick(w->LB1->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    QCOMPARE(w->LB1->ListIndex(), 1);
    QTest::mouseClick(w->LB1->viewport(), Qt::LeftButton, {},
                      QPoint(10, w->LB1->viewport()->height() - 3));
    QCOMPARE(w->LB1->ListIndex(), 1);
    // The fields keep showing the still-selected Topic.
    QCOMPARE(w->TextField1->text(), QStringLiteral("Medicines"));
}

void tst_Window1::doubleClickActsAsUse_data()
{
    QTest::addColumn<int>("selected"); // the row selected before, -1 for none
    QTest::addColumn<int>("clicked");  // the row double-clicked, -1 for the empty part
    QTest::addColumn<QString>("opened");

    QTest::newRow("a row") << -1 << 1 << "Medicines";
    QTest::newRow("a row, another selected") << 0 << 2 << "Contractors";
    // A double-click on the empty part uses the selected Topic.
    QTest::newRow("the empty part, a row selected") << 1 << -1 << "Medicines";
    QTest::newRow("the empty part, none selected") << -1 << -1 << QString();
}

void tst_Window1::doubleClickActsAsUse()
{
    QFETCH(int, selected);
    QFETCH(int, clicked);
    QFETCH(QString, opened);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", ThreeTopics);
    Window1 *w = f.start();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (selected >= 0)
        WindowFixture::select(w->LB1, selected);
    // Either the centre of the clicked row or a point 3 points above the viewport's bottom edge.
    const QPoint at = clicked >= 0 ? w->LB1->visualRect(w->LB1->model()->index(clicked, 0)).center()
                                   : QPoint(10, w->LB1->viewport()->height() - 3);
    // Guards that the second kind of point really falls outside every row.
    QVERIFY2(clicked >= 0 || !w->LB1->indexAt(at).isValid(), "the list has no empty part");
    QTest::mouseDClick(w->LB1->viewport(), Qt::LeftButton, {}, at);

    if (opened.isEmpty()) {
        QCOMPARE(f.fakes.messages, QStringList{"First, you must select a Topic!"});
        QVERIFY(Window1::existing());
        QVERIFY(!Window2::existing());
        return;
    }
    QVERIFY2(f.fakes.messages.isEmpty(), qPrintable(f.fakes.messages.join('\n')));
    // The Topic window opens with the Topic's name as its title, MyTopic is set, and the Topics
    // window closes.
    Window2 *topic = Window2::existing();
    QVERIFY2(topic && topic->isVisible(), "no Topic was opened");
    QCOMPARE(topic->windowTitle(), opened);
    QCOMPARE(Module1::MyTopic, opened);
    QVERIFY(!Window1::existing());
}

void tst_Window1::realMessageBoxIsAnswered()
{
    // No WindowFixture is used, so real message boxes appear; the test folder and prefs are still
    // set up.
    TestDataFolder folder;
    prefModule::loadPrefs();
    Window1 *w = Window1::instance();
    QString shownText;
    bool cancelIsDefault = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Answers the next box with the button, noting what it showed.
    const auto answerNextBox = [&](QMessageBox::StandardButton answer) {
        // A zero timer runs only once an event loop is running, which here is the modal box's own
        // loop. Queued before the click, it finds the box and presses the given button.
        QTimer::singleShot(0, [&, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownText = box->text();
            icon = box->icon();
            // Records whether Cancel is the box's default button.
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
            box->button(answer)->click();
        });
    };
    answerNextBox(QMessageBox::Ok);
    QTest::mouseClick(w->UseTopic, Qt::LeftButton);
    QCOMPARE(shownText, QStringLiteral("First, you must select a Topic!"));

    // Adds "Pets" to the empty list and selects it, then asks to rename it to "Animals" and
    // cancels.
    w->TextField1->setText("Pets");
    QTest::mouseClick(w->AddTopic, Qt::LeftButton);
    w->LB1->setListIndex(0);
    w->TextField1->setText("Animals");
    answerNextBox(QMessageBox::Cancel);
    QTest::mouseClick(w->MyUpdate, Qt::LeftButton);
    QCOMPARE(shownText, QStringLiteral("Are you sure that you want to change the Topic's name "
                                       "from Pets to Animals?"));
    // The rename question uses a warning icon with Cancel as default, and cancelling keeps the old
    // name.
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY(cancelIsDefault);
    QCOMPARE(w->LB1->rowModel()->cellText(0, 0), QStringLiteral("Pets"));
    delete w;
}

void tst_Window1::unreadableCatalogueIsNotOverwritten()
{
    WindowFixture f;
    // A directory in the catalogue's place makes opening report one message.
    QDir().mkpath(f.folder.filePath("tavixtopics.txt"));
    Window1 *w = f.start();
    QCOMPARE(f.fakes.messages.size(), 1);
    w->TextField1->setText("Pets");
    // Adding a Topic marks a change, so closing tries to save and must fail rather than replace
    // the directory.
    QTest::mouseClick(w->AddTopic, Qt::LeftButton);
    w->close();
    QVERIFY(QFileInfo(f.folder.filePath("tavixtopics.txt")).isDir());
    // The failed save adds a second message that names the catalogue file.
    QCOMPARE(f.fakes.messages.size(), 2);
    QVERIFY(f.fakes.messages.last().contains("tavixtopics.txt"));
}

QTEST_MAIN(tst_Window1)
#include "tst_window1.moc"
