// Another program (an editor, a spreadsheet, a sync client) writes the
// catalogue or a Topic's record file while Tavix has it open. No version is
// ever lost: Tavix writes over the other one only when it holds changes of its
// own, and then keeps the other beside the file and says where; and a window
// with nothing of its own to save shows the file as it is now.
#include "TabRows.h"
#include "WindowFixture.h"

#include "core/FileStamp.h"
#include "widgets/FileErrors.h"
#include "widgets/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>

#include <fcntl.h>
#include <sys/stat.h>

using namespace tavix;

namespace {

const QByteArray Catalogue = "Doctors\tName\tPhone\t\t\t\nMedicines\tDrug\tDose\t\t\t\n";
const QByteArray Records = "Dr Smith\t555-0100\t\t\t\nDr Jones\t555-0199\t\t\t\n";

enum class Writer {
    None,           // nobody else writes
    PlainWrite,     // opened, truncated and written again in place
    ReplaceRename,  // a new file written beside it and renamed over it, as editors save
    Delete,         // removed
    OneByteSameTime // one byte changed in place, size and modification time kept
};

enum class Target { Records, Catalogue };

// One byte of the file changed where it is, and its modification time set back
// to the nanosecond: only the change time, which no program can set, differs.
bool changeOneByteKeepingTime(const QString &path)
{
    struct stat before
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &before) != 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    bytes[0] = bytes.at(0) == 'X' ? 'Y' : 'X';
    file.seek(0);
    file.write(bytes);
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        return false;
    struct stat after
    {
    };
    ::stat(QFile::encodeName(path).constData(), &after);
    return after.st_size == before.st_size && after.st_ino == before.st_ino &&
           after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

// What the other program leaves in the file; empty when it removes it.
QByteArray otherVersion(Writer writer, const QByteArray &original)
{
    switch (writer) {
    case Writer::None:
        return original;
    case Writer::PlainWrite:
    case Writer::ReplaceRename:
        return original + "Added\telsewhere\t\t\t\n";
    case Writer::Delete:
        return {};
    case Writer::OneByteSameTime:
        return 'X' + original.mid(1);
    }
    return {};
}

bool actAsAnotherWriter(Writer writer, const QString &path, const QByteArray &original)
{
    // The system's file times move in ticks of a few milliseconds: a write in
    // the same tick as Tavix's read would carry the very same times.
    QTest::qWait(20);
    const QByteArray bytes = otherVersion(writer, original);
    switch (writer) {
    case Writer::None:
        return true;
    case Writer::PlainWrite: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }
    case Writer::ReplaceRename: {
        const QString temporary = path + QStringLiteral(".editor~");
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        return ::rename(QFile::encodeName(temporary).constData(),
                        QFile::encodeName(path).constData()) == 0;
    }
    case Writer::Delete:
        return QFile::remove(path);
    case Writer::OneByteSameTime:
        return changeOneByteKeepingTime(path);
    }
    return false;
}

// The files kept beside another: "<name> (changed elsewhere <date> <time>).txt".
QStringList keptVersions(const TestDataFolder &folder)
{
    return QDir(folder.dataPath())
        .entryList({QStringLiteral("* (changed elsewhere *).txt")}, QDir::Files, QDir::Name);
}

Window2 *useTopic(Window1 *w1, int row)
{
    WindowFixture::select(w1->LB1, row);
    QTest::mouseClick(w1->UseTopic, Qt::LeftButton);
    return Window2::existing();
}

// The Topic window showing Doctors with these rows, at the front.
Window2 *openDoctors(WindowFixture &f, const QByteArray &records = Records)
{
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", records);
    Window2 *w2 = useTopic(f.start(), 0);
    if (!QTest::qWaitFor([w2] { return w2->isActiveWindow(); }))
        qWarning("the Topic window did not come to the front");
    return w2;
}

void typeRecord(Window2 *w, const QString &name)
{
    w->TextField1->setText(name);
    w->TextField2->setText(QStringLiteral("555-0000"));
    QTest::mouseClick(w->AddRow, Qt::LeftButton);
}

void typeTopic(Window1 *w, const QString &name)
{
    w->TextField1->setText(name);
    w->TextField2->setText(QStringLiteral("Name"));
    QTest::mouseClick(w->AddTopic, Qt::LeftButton);
}

// Takes the window away from the front and back, as the user does when they
// switch to an editor and return.
void switchAwayAndBack(QWidget *window)
{
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_VERIFY(elsewhere.isActiveWindow());
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
}

// The same row changed one way here and another way elsewhere, which no
// merge can settle: the other program gives Dr Smith one phone number, the
// user another.
const QByteArray TheirSmith = "Dr Smith\t555-0101\t\t\t\nDr Jones\t555-0199\t\t\t\n";
const QByteArray OurSmith = "Dr Smith\t555-0102\t\t\t\nDr Jones\t555-0199\t\t\t\n";

bool changeSmithBothWays(Window2 *w, FakeSeams &fakes, const QString &path)
{
    QTest::qWait(20);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(TheirSmith) != TheirSmith.size())
        return false;
    file.close();
    WindowFixture::select(w->LB1, 0);
    w->TextField2->setText(QStringLiteral("555-0102"));
    fakes.confirmAnswers = {true};
    QTest::mouseClick(w->MyUpdate, Qt::LeftButton);
    return true;
}

QByteArray manyRows(int count, const QByteArray &prefix = "Row")
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += prefix + QByteArray::number(100 + i) + "\t\t\t\t\n";
    return bytes;
}

} // namespace

class tst_ChangedElsewhere : public QObject
{
    Q_OBJECT

private slots:
    void saveNeverLosesAVersion_data();
    void saveNeverLosesAVersion();
    void mergedRowByRow_data();
    void mergedRowByRow();
    void catalogueMergedByTopic_data();
    void catalogueMergedByTopic();
    void namesakeDeletedHere_data();
    void namesakeDeletedHere();
    void topicGoneHereChangedThere_data();
    void topicGoneHereChangedThere();
    void topicUsedWhileRenamedElsewhere();
    void unattendedTellsOnTheErrorOutput();
    void keptNameIsNeverATopics();
    void savedIntoTheFileItWasComparedWith();
    void shownFileFollowsTheDisk_data();
    void shownFileFollowsTheDisk();
    void ownChangesHoldTheShownRows();
    void selectedRowGoneElsewhere();
    void selectedTopicGoneElsewhere();
    void updateAfterReload_data();
    void updateAfterReload();
    void selectedRowOfTwoOfOneName();
};

void tst_ChangedElsewhere::saveNeverLosesAVersion_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("ownChange");
    const std::pair<Target, const char *> targets[] = {{Target::Records, "record file"},
                                                       {Target::Catalogue, "catalogue"}};
    const std::pair<Writer, const char *> writers[] = {
        {Writer::None, "nobody else"},
        {Writer::PlainWrite, "plain write"},
        {Writer::ReplaceRename, "replace by rename"},
        {Writer::Delete, "deletion"},
        {Writer::OneByteSameTime, "one byte, same size and time"}};
    for (const auto &[target, targetName] : targets) {
        for (const auto &[writer, writerName] : writers) {
            for (const bool own : {false, true}) {
                QTest::addRow("%s, %s, %s", targetName, writerName,
                              own ? "own change" : "no own change")
                    << target << writer << own;
            }
        }
    }
}

// Between Tavix's load and its save another program writes; what ends up on
// disk, what the user is told, and that no version is lost: changes to other
// rows are merged, with no copy kept and nothing to tell.
void tst_ChangedElsewhere::saveNeverLosesAVersion()
{
    QFETCH(Target, target);
    QFETCH(Writer, writer);
    QFETCH(bool, ownChange);

    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", Records);
    const QString name = target == Target::Records ? QStringLiteral("Doctors.txt")
                                                   : QStringLiteral("tavixtopics.txt");
    const QByteArray original = target == Target::Records ? Records : Catalogue;
    Window1 *w1 = f.start();
    Window2 *w2 = nullptr;
    if (target == Target::Records)
        w2 = useTopic(w1, 0);

    QVERIFY(actAsAnotherWriter(writer, f.folder.filePath(name), original));
    // Whatever Tavix writes stands in the file exactly like this.
    QByteArray ours = original;
    if (ownChange && target == Target::Records) {
        typeRecord(w2, QStringLiteral("Dr Ours"));
        ours += "Dr Ours\t555-0000\t\t\t\n";
    } else if (ownChange) {
        typeTopic(w1, QStringLiteral("Ours"));
        ours += "Ours\tName\t\t\t\t\n";
    }
    // The saves the user's way out makes: "Topics" for a Topic's rows, "Use"
    // (a save, and the window's close, another) for the catalogue.
    if (target == Target::Records)
        QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
    else
        useTopic(w1, 0);

    const QByteArray theirs = otherVersion(writer, original);
    const bool changedElsewhere = writer != Writer::None;
    if (!changedElsewhere || (ownChange && writer == Writer::Delete)) {
        QCOMPARE(f.folder.read(name), ours);
    } else if (writer == Writer::Delete) {
        QVERIFY2(!f.folder.exists(name), "a file removed elsewhere was made again");
    } else if (!ownChange) {
        QCOMPARE(f.folder.read(name), theirs);
    } else {
        // Both changed other rows: the file holds both changes, the other
        // program's row first where it stands after the last row both knew.
        const QByteArray oursAdded = ours.mid(original.size());
        QByteArray merged = theirs;
        if (target == Target::Catalogue)
            merged.replace("Added\telsewhere\t\t\t\n", "Added\telsewhere\t\t\t\t\n");
        QCOMPARE(f.folder.read(name), merged + oursAdded);
    }
    QCOMPARE(keptVersions(f.folder), QStringList());
    // "Use" on Doctors, which the other program renamed, opens nothing.
    const bool renamedElsewhere =
        target == Target::Catalogue && ownChange && writer == Writer::OneByteSameTime;
    QCOMPARE(
        f.fakes.messages,
        renamedElsewhere
            ? QStringList(u"Sorry, another program removed or renamed the Topic \"Doctors\"!"_qs)
            : QStringList());
}

enum class OwnEdit { AddD, ChangeB, DeleteC };

void tst_ChangedElsewhere::mergedRowByRow_data()
{
    QTest::addColumn<OwnEdit>("ours");
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QByteArray>("saved");
    // The other program's version, when it is kept aside instead of merged.
    QTest::addColumn<bool>("keptAside");

    // All start from A,1|B,2|C,3. Here D,4 is added, B's second field made 22,
    // or C deleted.
    const auto row = [](const char *name, OwnEdit ours, const QByteArray &theirs, const char *saved,
                        bool kept = false) {
        QTest::newRow(name) << ours << theirs << tabRows(saved) << kept;
    };
    row("added there, added here", OwnEdit::AddD, tabRows("A,1|B,2|C,3|N,9"),
        "A,1|B,2|C,3|N,9|D,4");
    row("added there first", OwnEdit::AddD, tabRows("N,9|A,1|B,2|C,3"), "N,9|A,1|B,2|C,3|D,4");
    row("added there in the middle, deleted here", OwnEdit::DeleteC, tabRows("A,1|N,9|B,2|C,3"),
        "A,1|N,9|B,2");
    row("added there after the row deleted here", OwnEdit::DeleteC, tabRows("A,1|B,2|C,3|N,9"),
        "A,1|B,2|N,9");
    row("changed there, added here", OwnEdit::AddD, tabRows("A,1|B,2,x|C,3"), "A,1|B,2,x|C,3|D,4");
    row("changed there, changed here", OwnEdit::ChangeB, tabRows("A,11|B,2|C,3"), "A,11|B,22|C,3");
    row("removed there, added here", OwnEdit::AddD, tabRows("A,1|C,3"), "A,1|C,3|D,4");
    row("removed there, changed here", OwnEdit::ChangeB, tabRows("A,1|C,3"), "A,1|B,22|C,3");
    row("changed there, removed here", OwnEdit::DeleteC, tabRows("A,1|B,2|C,33"), "A,1|B,2|C,33");
    row("removed in both", OwnEdit::DeleteC, tabRows("A,1|B,2"), "A,1|B,2");
    row("added in both under one name", OwnEdit::AddD, tabRows("A,1|B,2|C,3|D,5"),
        "A,1|B,2|C,3|D,5|D,4");
    row("added in both alike", OwnEdit::AddD, tabRows("A,1|B,2|C,3|D,4"), "A,1|B,2|C,3|D,4");
    row("changed in both alike", OwnEdit::ChangeB, tabRows("A,1|B,22|C,3"), "A,1|B,22|C,3");
    row("name repeated there", OwnEdit::ChangeB, tabRows("A,1|B,2|C,3|B,7"), "A,1|B,22|C,3|B,7");
    row("name in other letter case there", OwnEdit::AddD, tabRows("a,1|B,2|C,3"),
        "a,1|B,2|C,3|D,4");
    row("written as CR LF there", OwnEdit::AddD, "A\t1\t\t\t\r\nB\t2\t\t\t\r\nN\t9\t\t\t\r\n",
        "A,1|B,2|N,9|D,4");
    // Nothing merges where the rows say nothing for sure: the other version
    // is kept beside the file whole, and the file holds the user's rows.
    // One row changed both ways: the file holds ours of it and the other
    // program's changes to the other rows, and that version is kept aside.
    row("changed in both unlike", OwnEdit::ChangeB, tabRows("A,1|B,23|C,3"), "A,1|B,22|C,3", true);
    row("changed in both unlike, another removed there", OwnEdit::ChangeB, tabRows("A,1|B,23"),
        "A,1|B,22", true);
    row("changed in both unlike, another added there", OwnEdit::ChangeB,
        tabRows("A,1|B,23|C,3|N,9"), "A,1|B,22|C,3|N,9", true);
    row("changed in both unlike, another changed there", OwnEdit::ChangeB, tabRows("A,11|B,23|C,3"),
        "A,11|B,22|C,3", true);
    row("emptied there", OwnEdit::AddD, "", "A,1|B,2|C,3|D,4", true);
    row("most rows gone there", OwnEdit::AddD, tabRows("A,1"), "A,1|B,2|C,3|D,4", true);
    row("all rows replaced there", OwnEdit::AddD, tabRows("X,1|Y,2|Z,3"), "A,1|B,2|C,3|D,4", true);
    row("last line cut short there", OwnEdit::AddD, tabRows("A,1|B,2|N,9").chopped(3),
        "A,1|B,2|C,3|D,4", true);
}

// Another program changed the Topic's file while the user changed its rows:
// at the save, rows changed on one side only take that side's version, and
// only where nothing can be settled row by row is the other version kept
// aside, as the user is told.
void tst_ChangedElsewhere::mergedRowByRow()
{
    QFETCH(OwnEdit, ours);
    QFETCH(QByteArray, theirs);
    QFETCH(QByteArray, saved);
    QFETCH(bool, keptAside);
    WindowFixture f;
    Window2 *w2 = openDoctors(f, tabRows("A,1|B,2|C,3"));
    QTest::qWait(20);
    f.folder.write("Doctors.txt", theirs);
    switch (ours) {
    case OwnEdit::AddD:
        w2->TextField1->setText(QStringLiteral("D"));
        w2->TextField2->setText(QStringLiteral("4"));
        QTest::mouseClick(w2->AddRow, Qt::LeftButton);
        break;
    case OwnEdit::ChangeB:
        WindowFixture::select(w2->LB1, 1);
        w2->TextField2->setText(QStringLiteral("22"));
        f.fakes.confirmAnswers = {true};
        QTest::mouseClick(w2->MyUpdate, Qt::LeftButton);
        break;
    case OwnEdit::DeleteC:
        WindowFixture::select(w2->LB1, 2);
        f.fakes.confirmAnswers = {true};
        QTest::mouseClick(w2->MyDelete, Qt::LeftButton);
        break;
    }
    w2->SaveTavix();

    QCOMPARE(f.folder.read("Doctors.txt"), saved);
    // The list shows what the file holds.
    QCOMPARE(w2->rowModel()->rows().toTabText(), saved);
    const QStringList kept = keptVersions(f.folder);
    if (!keptAside) {
        QCOMPARE(kept, QStringList());
        QCOMPARE(f.fakes.messages, QStringList());
        return;
    }
    QCOMPARE(kept.size(), 1);
    QCOMPARE(f.folder.read(kept.first()), theirs);
    QCOMPARE(f.fakes.messages, QStringList(keptElsewhereText(f.folder.filePath("Doctors.txt"),
                                                             f.folder.filePath(kept.first()))));
    // The next save, with nothing new elsewhere, keeps nothing more aside.
    w2->TextField1->setText(QStringLiteral("E"));
    QTest::mouseClick(w2->AddRow, Qt::LeftButton);
    w2->SaveTavix();
    QCOMPARE(keptVersions(f.folder).size(), 1);
}

void tst_ChangedElsewhere::catalogueMergedByTopic_data()
{
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<bool>("keptAside");
    // Here the Topic Ours is added, and Doctors' third column named Notes.
    QTest::newRow("Topic renamed there")
        << tabRows("Doctors,Name,Phone|Drugs,Drug,Dose", 5)
        << tabRows("Doctors,Name,Phone,Notes|Drugs,Drug,Dose|Ours,Name", 5) << false;
    QTest::newRow("Topic added there")
        << tabRows("Doctors,Name,Phone|Medicines,Drug,Dose|Pets,Kind", 5)
        << tabRows("Doctors,Name,Phone,Notes|Medicines,Drug,Dose|Pets,Kind|Ours,Name", 5) << false;
    QTest::newRow("Topic of that name added there, unlike")
        << tabRows("Doctors,Name,Phone|Medicines,Drug,Dose|ours,Kind", 5)
        << tabRows("Doctors,Name,Phone,Notes|Medicines,Drug,Dose|Ours,Name", 5) << true;
    QTest::newRow("same column named otherwise there")
        << tabRows("Doctors,Name,Phone,Remarks|Medicines,Drug,Dose", 5)
        << tabRows("Doctors,Name,Phone,Notes|Medicines,Drug,Dose|Ours,Name", 5) << true;
}

// The catalogue merges its Topic lines the same way, by Topic name.
void tst_ChangedElsewhere::catalogueMergedByTopic()
{
    QFETCH(QByteArray, theirs);
    QFETCH(QByteArray, saved);
    QFETCH(bool, keptAside);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window1 *w1 = f.start();
    QTest::qWait(20);
    f.folder.write("tavixtopics.txt", theirs);
    typeTopic(w1, QStringLiteral("Ours"));
    WindowFixture::select(w1->LB1, 0);
    w1->TextField4->setText(QStringLiteral("Notes"));
    f.fakes.confirmAnswers = {true};
    QTest::mouseClick(w1->MyUpdate, Qt::LeftButton);
    w1->SaveTavixTopics();

    QCOMPARE(f.folder.read("tavixtopics.txt"), saved);
    QCOMPARE(w1->LB1->rowModel()->rows().toTabText(), saved);
    const QStringList kept = keptVersions(f.folder);
    QCOMPARE(kept.size(), keptAside ? 1 : 0);
    if (keptAside)
        QCOMPARE(f.folder.read(kept.first()), theirs);
}

void tst_ChangedElsewhere::namesakeDeletedHere_data()
{
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<bool>("keptAside");
    // All start from A,1|A,2|B,3; here the first A is deleted.
    QTest::newRow("the other A deleted there") << tabRows("A,1|B,3") << tabRows("A,2|B,3") << true;
    QTest::newRow("the other A changed there")
        << tabRows("A,1|A,22|B,3") << tabRows("A,2|B,3") << true;
    QTest::newRow("A left alone there, a row added")
        << tabRows("A,1|A,2|B,3|N,9") << tabRows("A,2|B,3|N,9") << false;
}

// Two rows share a name, the user deletes the first, and the other program
// changes the rows of that name too: which A is which can no longer be
// told, so no A the user deleted comes back and none is taken for another;
// the other version is kept aside whole.
void tst_ChangedElsewhere::namesakeDeletedHere()
{
    QFETCH(QByteArray, theirs);
    QFETCH(QByteArray, saved);
    QFETCH(bool, keptAside);
    WindowFixture f;
    Window2 *w2 = openDoctors(f, tabRows("A,1|A,2|B,3"));
    QTest::qWait(20);
    f.folder.write("Doctors.txt", theirs);
    WindowFixture::select(w2->LB1, 0);
    QCOMPARE(w2->TextField2->text(), QStringLiteral("1"));
    f.fakes.shift = true;
    QTest::mouseClick(w2->MyDelete, Qt::LeftButton);
    f.fakes.shift = false;
    w2->SaveTavix();

    QCOMPARE(f.folder.read("Doctors.txt"), saved);
    QCOMPARE(w2->rowModel()->rows().toTabText(), saved);
    const QStringList kept = keptVersions(f.folder);
    QCOMPARE(kept.size(), keptAside ? 1 : 0);
    if (keptAside)
        QCOMPARE(f.folder.read(kept.first()), theirs);
}

void tst_ChangedElsewhere::topicGoneHereChangedThere_data()
{
    QTest::addColumn<bool>("renamed");
    QTest::newRow("deleted here") << false;
    QTest::newRow("renamed here") << true;
}

// The other program names a third column of Doctors while the user deletes
// or renames that Topic, its rows going with it: the Topic never comes back
// without its rows; the other version of the Topics is kept aside, as told.
void tst_ChangedElsewhere::topicGoneHereChangedThere()
{
    QFETCH(bool, renamed);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", Records);
    Window1 *w1 = f.start();
    QTest::qWait(20);
    const QByteArray theirs = "Doctors\tName\tPhone\tNotes\t\t\nMedicines\tDrug\tDose\t\t\t\n";
    f.folder.write("tavixtopics.txt", theirs);
    WindowFixture::select(w1->LB1, 0);
    if (renamed) {
        w1->TextField1->setText(QStringLiteral("Physicians"));
        f.fakes.confirmAnswers = {true};
        QTest::mouseClick(w1->MyUpdate, Qt::LeftButton);
    } else {
        f.fakes.shift = true;
        QTest::mouseClick(w1->MyDelete, Qt::LeftButton);
        f.fakes.shift = false;
    }
    w1->SaveTavixTopics();

    const QByteArray saved = renamed
                                 ? "Physicians\tName\tPhone\t\t\t\nMedicines\tDrug\tDose\t\t\t\n"
                                 : "Medicines\tDrug\tDose\t\t\t\n";
    QCOMPARE(f.folder.read("tavixtopics.txt"), saved);
    QCOMPARE(w1->LB1->rowModel()->rows().toTabText(), saved);
    QVERIFY(!f.folder.exists("Doctors.txt"));
    if (renamed)
        QCOMPARE(f.folder.read("Physicians.txt"), Records);
    const QStringList kept = keptVersions(f.folder);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(f.folder.read(kept.first()), theirs);
    QCOMPARE(f.fakes.messages.size(), 1);
}

// The user, with a Topic of their own added, opens Doctors, which another
// program meanwhile renamed to Physicians with its file: Tavix says so and
// stays in the Topics window, so no row is typed into a file no Topic lists.
void tst_ChangedElsewhere::topicUsedWhileRenamedElsewhere()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", Records);
    Window1 *w1 = f.start();
    typeTopic(w1, QStringLiteral("Ours"));
    QTest::qWait(20);
    f.folder.write("tavixtopics.txt",
                   "Physicians\tName\tPhone\t\t\t\nMedicines\tDrug\tDose\t\t\t\n");
    QVERIFY(QFile::rename(f.folder.filePath("Doctors.txt"), f.folder.filePath("Physicians.txt")));
    WindowFixture::select(w1->LB1, 0);
    QTest::mouseClick(w1->UseTopic, Qt::LeftButton);

    QCOMPARE(f.fakes.messages,
             QStringList(u"Sorry, another program removed or renamed the Topic \"Doctors\"!"_qs));
    QVERIFY(w1->isVisible());
    QVERIFY(!Window2::existing() || !Window2::existing()->isVisible());
    QCOMPARE(f.folder.read("tavixtopics.txt"),
             QByteArray("Physicians\tName\tPhone\t\t\t\nMedicines\tDrug\tDose\t\t\t\n"
                        "Ours\tName\t\t\t\t\n"));
    QVERIFY(!f.folder.exists("Doctors.txt"));
    QCOMPARE(keptVersions(f.folder), QStringList());
}

// At a signal or at logout nobody reads a box: the same is done, and said on
// the error output.
void tst_ChangedElsewhere::unattendedTellsOnTheErrorOutput()
{
    WindowFixture f;
    Window2 *w2 = openDoctors(f);
    QVERIFY(changeSmithBothWays(w2, f.fakes, f.folder.filePath("Doctors.txt")));

    seams::setUnattended(true);
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QRegularExpression::escape(
                               QStringLiteral("Sorry, the file \"%1\" was changed by another "
                                              "program while Tavix held changes of its own!  "
                                              "The other program's version was kept as \"")
                                   .arg(f.folder.filePath("Doctors.txt"))) +
                           QStringLiteral(".*changed elsewhere.*")));
    w2->SaveTavix();
    seams::setUnattended(false);

    QCOMPARE(f.fakes.messages, QStringList());
    QCOMPARE(f.folder.read("Doctors.txt"), OurSmith);
    const QStringList kept = keptVersions(f.folder);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(f.folder.read(kept.first()), TheirSmith);
}

// The name a kept version gets is never a Topic's, whatever the letter case,
// nor a file that is there already: both stay as they were.
void tst_ChangedElsewhere::keptNameIsNeverATopics()
{
    // The kept name carries the minute of the other program's write: the
    // Topic and the file in the way are named after this minute.
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    const QString first = QStringLiteral("Doctors (changed elsewhere %1)").arg(when);
    const QString second = QStringLiteral("Doctors (changed elsewhere %1, 2)").arg(when);
    WindowFixture f;
    f.folder.write("tavixtopics.txt",
                   "Doctors\tName\tPhone\t\t\t\n" + first.toUpper().toUtf8() + "\t\t\t\t\t\n");
    f.folder.write("Doctors.txt", Records);
    f.folder.write(second + ".txt", "in the way\n");
    Window2 *w2 = useTopic(f.start(), 0);
    QVERIFY(changeSmithBothWays(w2, f.fakes, f.folder.filePath("Doctors.txt")));
    const QString written = QDateTime::fromSecsSinceEpoch(
                                FileStamp::of(f.folder.filePath("Doctors.txt")).modifiedSeconds())
                                .toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    if (written != when)
        QSKIP("the clock passed a minute between the setting up and the write");
    QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);

    const QString third = QStringLiteral("Doctors (changed elsewhere %1, 3).txt").arg(when);
    QCOMPARE(keptVersions(f.folder), (QStringList{second + ".txt", third}));
    QCOMPARE(f.folder.read(third), TheirSmith);
    QCOMPARE(f.folder.read(second + ".txt"), QByteArray("in the way\n"));
}

// Once the other version is moved aside, Tavix's rows go to the same file
// name, not to another file that differs from it only in letter case.
void tst_ChangedElsewhere::savedIntoTheFileItWasComparedWith()
{
    WindowFixture f;
    f.folder.write("DOCTORS.txt", "a stray file\n");
    Window2 *w2 = openDoctors(f);
    QVERIFY(changeSmithBothWays(w2, f.fakes, f.folder.filePath("Doctors.txt")));
    QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
    QCOMPARE(f.folder.read("Doctors.txt"), OurSmith);
    QCOMPARE(f.folder.read("DOCTORS.txt"), QByteArray("a stray file\n"));
    QCOMPARE(keptVersions(f.folder).size(), 1);
}

void tst_ChangedElsewhere::shownFileFollowsTheDisk_data()
{
    QTest::addColumn<Target>("target");
    QTest::newRow("Topic window, record file") << Target::Records;
    QTest::newRow("Topics window, catalogue") << Target::Catalogue;
}

// Back from an editor with nothing of its own to save, the window shows the
// file as it is now, on the same selected row and the same first visible row
// though rows were added above them, and what the entry fields hold stays.
void tst_ChangedElsewhere::shownFileFollowsTheDisk()
{
    QFETCH(Target, target);
    WindowFixture f;
    const bool records = target == Target::Records;
    const QByteArray catalogue = records ? Catalogue : manyRows(30);
    f.folder.write("tavixtopics.txt", catalogue);
    f.folder.write("Doctors.txt", manyRows(30));
    Window1 *w1 = f.start();
    TavixWindow *window = w1;
    RowListView *list = w1->LB1;
    QLineEdit *field = w1->TextField2;
    const QString name =
        records ? QStringLiteral("Doctors.txt") : QStringLiteral("tavixtopics.txt");
    if (records) {
        Window2 *w2 = useTopic(w1, 0);
        window = w2;
        list = w2->LB1;
        field = w2->TextField2;
    }
    QTRY_VERIFY(window->isActiveWindow());
    WindowFixture::select(list, 0);
    list->setScrollPosition(10);
    WindowFixture::select(list, 12);
    QCOMPARE(list->ListIndex(), 12);
    QCOMPARE(list->ScrollPosition(), 10);
    field->setText(QStringLiteral("typed"));
    QSignalSpy selections(list, &RowListView::selectionChangedTo);

    // Two rows above, one row changed, one row more at the end.
    QByteArray theirs = "New1\t\t\t\t\nNew2\t\t\t\t\n" + manyRows(30);
    theirs.replace("Row105\t", "Row105\tchanged");
    theirs += "Row999\t\t\t\t\n";
    f.folder.write(name, theirs);
    switchAwayAndBack(window);

    const RowTableModel *model = list->rowModel();
    QCOMPARE(model->rowCount(), 33);
    QCOMPARE(model->cellText(0, 0), QStringLiteral("New1"));
    QCOMPARE(model->cellText(7, 1), QStringLiteral("changed"));
    QCOMPARE(list->ListIndex(), 14);
    QCOMPARE(model->cellText(list->ListIndex(), 0), QStringLiteral("Row112"));
    QCOMPARE(list->ScrollPosition(), 12);
    QCOMPARE(field->text(), QStringLiteral("typed"));
    QCOMPARE(selections.count(), 0);

    // Nothing new on disk: one more switch reads nothing.
    f.folder.write(name + ".unrelated", "x");
    switchAwayAndBack(window);
    QCOMPARE(model->rowCount(), 33);
    // And the reload is no change of its own: the file is left as it is.
    if (records) {
        QTest::mouseClick(static_cast<Window2 *>(window)->ShowTopics, Qt::LeftButton);
        QCOMPARE(f.folder.read(name), theirs);
    }
    QCOMPARE(f.fakes.messages, QStringList());
}

// Rows added here and not saved yet are never replaced by another program's
// version: they and that version both reach the disk at the save.
void tst_ChangedElsewhere::ownChangesHoldTheShownRows()
{
    WindowFixture f;
    Window2 *w2 = openDoctors(f);
    typeRecord(w2, QStringLiteral("Dr Ours"));
    f.folder.write("Doctors.txt", "Theirs\t\t\t\t\n");
    switchAwayAndBack(w2);
    QCOMPARE(WindowFixture::column(w2->rowModel(), 0),
             (QStringList{"Dr Smith", "Dr Jones", "Dr Ours"}));
    QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
    QCOMPARE(f.folder.read("Doctors.txt"), Records + "Dr Ours\t555-0000\t\t\t\n");
    QCOMPARE(keptVersions(f.folder).size(), 1);
    QCOMPARE(f.folder.read(keptVersions(f.folder).first()), QByteArray("Theirs\t\t\t\t\n"));
}

// The selected row is gone from the new version: no row is selected, and the
// entry fields no longer show it.
void tst_ChangedElsewhere::selectedRowGoneElsewhere()
{
    WindowFixture f;
    Window2 *w2 = openDoctors(f);
    WindowFixture::select(w2->LB1, 1);
    QCOMPARE(w2->TextField1->text(), QStringLiteral("Dr Jones"));
    f.folder.write("Doctors.txt", "Dr Smith\t555-0100\t\t\t\nDr Brown\t\t\t\t\n");
    switchAwayAndBack(w2);
    QCOMPARE(WindowFixture::column(w2->rowModel(), 0), (QStringList{"Dr Smith", "Dr Brown"}));
    QCOMPARE(w2->LB1->ListIndex(), -1);
    QCOMPARE(w2->TextField1->text(), QString());
    QCOMPARE(w2->TextField2->text(), QString());
}

void tst_ChangedElsewhere::selectedTopicGoneElsewhere()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window1 *w1 = f.start();
    QVERIFY(QTest::qWaitForWindowActive(w1));
    WindowFixture::select(w1->LB1, 0);
    QCOMPARE(w1->TextField1->text(), QStringLiteral("Doctors"));
    f.folder.write("tavixtopics.txt", "Nurses\tName\t\t\t\t\n");
    switchAwayAndBack(w1);
    QCOMPARE(WindowFixture::column(w1->LB1->rowModel(), 0), QStringList{"Nurses"});
    QCOMPARE(w1->LB1->ListIndex(), -1);
    QCOMPARE(w1->TextField1->text(), QString());
    QCOMPARE(w1->TextField2->text(), QString());
}

void tst_ChangedElsewhere::updateAfterReload_data()
{
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QByteArray>("saved");
    const QString plain = QStringLiteral("Are you sure that you want to make this change?");
    const QString clash = QStringLiteral("Are you sure that you want to replace another "
                                         "program's changes to this row with yours?");
    // Dr Jones is selected and "555-0111" typed into the second field.
    QTest::newRow("another field changed elsewhere")
        << QByteArray("Dr Smith\t555-0100\t\t\t\nDr Jones\t555-0199\t\tCity\t\nNew\t\t\t\t\n")
        << true << plain
        << QByteArray("Dr Smith\t555-0100\t\t\t\nDr Jones\t555-0111\t\tCity\t\nNew\t\t\t\t\n");
    QTest::newRow("the typed field changed elsewhere, ours kept")
        << QByteArray("Dr Smith\t555-0100\t\t\t\nDr Jones\t555-0122\t\tCity\t\n") << true << clash
        << QByteArray("Dr Smith\t555-0100\t\t\t\nDr Jones\t555-0111\t\tCity\t\n");
    QTest::newRow("the typed field changed elsewhere, theirs kept")
        << QByteArray("Dr Smith\t555-0100\t\t\t\nDr Jones\t555-0122\t\tCity\t\n") << false << clash
        << QByteArray("Dr Smith\t555-0100\t\t\t\nDr Jones\t555-0122\t\tCity\t\n");
}

// "Update" after another program changed the row being edited: what the user
// did not type shows and keeps the other program's values, and where both
// changed one field the user is asked; never a silent step back.
void tst_ChangedElsewhere::updateAfterReload()
{
    QFETCH(QByteArray, theirs);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QByteArray, saved);
    WindowFixture f;
    Window2 *w2 = openDoctors(f);
    WindowFixture::select(w2->LB1, 1);
    w2->TextField2->setText(QStringLiteral("555-0111"));
    f.folder.write("Doctors.txt", theirs);
    switchAwayAndBack(w2);
    QCOMPARE(w2->LB1->ListIndex(), 1);
    QCOMPARE(w2->TextField2->text(), QStringLiteral("555-0111"));
    QCOMPARE(w2->TextField4->text(), QStringLiteral("City"));
    f.fakes.confirmAnswers = {answer};
    QTest::mouseClick(w2->MyUpdate, Qt::LeftButton);
    QCOMPARE(f.fakes.confirmations, QStringList{question});
    QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
    QCOMPARE(f.folder.read("Doctors.txt"), saved);
    QCOMPARE(keptVersions(f.folder), QStringList());
}

// Two rows share a name and the second is selected: after the reload the
// second is still the one selected, so Update changes the row the entry
// fields were filled from and leaves the other as it is.
void tst_ChangedElsewhere::selectedRowOfTwoOfOneName()
{
    WindowFixture f;
    Window2 *w2 = openDoctors(f);
    const QByteArray twins = "Dr Smith\t555-0100\t\t\t\nDr Smith\t555-0200\t\t\t\n";
    f.folder.write("Doctors.txt", twins);
    switchAwayAndBack(w2);
    WindowFixture::select(w2->LB1, 1);
    QCOMPARE(w2->TextField2->text(), QStringLiteral("555-0200"));
    QVERIFY(actAsAnotherWriter(Writer::ReplaceRename, f.folder.filePath("Doctors.txt"), twins));
    switchAwayAndBack(w2);
    QCOMPARE(w2->LB1->ListIndex(), 1);
    w2->TextField2->setText(QStringLiteral("555-0222"));
    f.fakes.confirmAnswers = {true};
    QTest::mouseClick(w2->MyUpdate, Qt::LeftButton);
    QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
    QCOMPARE(f.folder.read("Doctors.txt"),
             QByteArray("Dr Smith\t555-0100\t\t\t\nDr Smith\t555-0222\t\t\t\n"
                        "Added\telsewhere\t\t\t\n"));
}

QTEST_MAIN(tst_ChangedElsewhere)
#include "tst_changedelsewhere.moc"
