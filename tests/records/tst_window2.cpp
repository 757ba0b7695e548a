#include "WindowFixture.h"

#include <QLabel>

using namespace tavix;

namespace {
const QByteArray Catalogue = "Doctors\tName\tPhone\tNotes\tCity\t\n"
                             "Medicines\tName\tDose\tWhen\tShop\t\n";

// Opens a Topic the way the user does: select it in the Topics window and press "Use".
Window2 *useTopic(WindowFixture &f, int row)
{
    Window1 *w1 = Window1::existing() ? Window1::existing() : f.start();
    WindowFixture::select(w1->LB1, row);
    QTest::mouseClick(w1->UseTopic, Qt::LeftButton);
    return Window2::existing();
}

void typeRow(Window2 *w, const QStringList &texts)
{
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
} // namespace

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
    void textAreaHoldsEightyCharacters();
    void placement_data();
    void placement();
    void roundTripReusesTheWindow();
    void unreadableRecordFileIsNotOverwritten();
};

void tst_Window2::layoutAndCaptions()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window2 *w = useTopic(f, 0);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(!Window1::existing());
    QCOMPARE(w->windowTitle(), QStringLiteral("Doctors"));
    QCOMPARE(w->content()->width(), 800);
    const QStringList captions{w->Label1->text(), w->Label2->text(), w->Label3->text(),
                               w->Label4->text(), w->Label5->text(), w->Label6->text(),
                               w->Label7->text(), w->Label8->text()};
    QCOMPARE(captions,
             (QStringList{"Name", "Phone", "Notes", "City", "Name", "Phone", "Notes", "City"}));
    QCOMPARE(w->LB1->geometry().topLeft(), QPoint(20, 28));
    QCOMPARE(w->TextField3->geometry(), QRect(402, 158 + w->Height() - 256, 188, 66));
    QCOMPARE(w->TextField1->maxLength(), 25);
    QCOMPARE(w->Label9->text(), QStringLiteral("(no carriage returns)"));
    QCOMPARE(w->Label9->palette().color(QPalette::WindowText), QColor(0xFF, 0x02, 0x14));
    QVERIFY(w->TextField3->tabChangesFocus());
    QCOMPARE(w->LB1->model()->columnCount(), 4);
    QVERIFY(!w->LB1->dragEnabled());
}

void tst_Window2::addRow_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("new") << QStringList{"Dr C", "555", "notes", "Town"}
                         << QStringList{"Dr A", "Dr B", "Dr C"} << QStringList{};
    QTest::newRow("empty name") << QStringList{"", "555", "notes", "Town"}
                                << QStringList{"Dr A", "Dr B"}
                                << QStringList{
                                       "The Row must have a name and the name must be unique!"};
    QTest::newRow("same name in other case")
        << QStringList{"DR a", "1", "2", "3"} << QStringList{"Dr A", "Dr B"}
        << QStringList{"Sorry, that name already exists!  Try another name."};
    QTest::newRow("trailing blank") << QStringList{"Dr A ", "", "", ""}
                                    << QStringList{"Dr A", "Dr B", "Dr A "} << QStringList{};
    // A TAB or line break is stored as a blank: the name is the row's already.
    QTest::newRow("TAB for the blank")
        << QStringList{"dr\tA", "1", "2", "3"} << QStringList{"Dr A", "Dr B"}
        << QStringList{"Sorry, that name already exists!  Try another name."};
    QTest::newRow("line break for the blank")
        << QStringList{"Dr\nb", "1", "2", "3"} << QStringList{"Dr A", "Dr B"}
        << QStringList{"Sorry, that name already exists!  Try another name."};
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

    QTest::newRow("OK, even to another row's name")
        << true << QList<bool>{true} << QStringList{"Dr B", "9", "line one line two", "x"}
        << QStringList{};
    QTest::newRow("Cancel") << true << QList<bool>{false} << QStringList{"Dr A", "1", "", ""}
                            << QStringList{};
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
    if (select)
        WindowFixture::select(w->LB1, 0);
    typeRow(w, {"Dr B", "9", "line one\nline two", "x"});
    f.fakes.confirmAnswers = answers;
    QTest::mouseClick(w->MyUpdate, Qt::LeftButton);
    QCOMPARE(f.fakes.messages, messages);
    QCOMPARE(w->rowModel()->rows().rowTexts(0), firstRow);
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
    w->LB1->setScrollPosition(50);
    w->LB1->setListIndex(55);
    f.fakes.shift = true;
    QTest::mouseClick(w->MyDelete, Qt::LeftButton);
    QCOMPARE(w->LB1->ScrollPosition(), 50);
    QCOMPARE(w->rowModel()->rowCount(), 79);
}

void tst_Window2::textAreaHoldsEightyCharacters()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    Window2 *w = useTopic(f, 0);
    QTest::keyClicks(w->TextField3, QString(90, QLatin1Char('x')));
    QCOMPARE(w->TextField3->toPlainText().size(), 80);
}

void tst_Window2::placement_data()
{
    QTest::addColumn<QByteArray>("prefs");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("stored") << QByteArray("#Window2Position 120,130,800,300\n") << 1000
                            << QRect(130, 120, 800, 300);
    QTest::newRow("lifted on a short screen")
        << QByteArray("#Window2Position 120,130,800,300\n") << 400 << QRect(130, 80, 800, 300);
    QTest::newRow("zero position becomes 100")
        << QByteArray("#Window2Position 0,0,800,300\n") << 1000 << QRect(100, 100, 800, 300);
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

void tst_Window2::roundTripReusesTheWindow()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", "Dr A\t1\t\t\t\n");
    Window2 *first = useTopic(f, 0);
    typeRow(first, {"Dr Z", "26", "", ""});
    QTest::mouseClick(first->AddRow, Qt::LeftButton);
    QTest::mouseClick(first->ShowTopics, Qt::LeftButton);

    QCOMPARE(f.folder.read("Doctors.txt"), QByteArray("Dr A\t1\t\t\t\nDr Z\t26\t\t\t\n"));
    QVERIFY(Module1::MyTopic.isEmpty());
    QVERIFY(Module1::CH1.isEmpty() && Module1::CH4.isEmpty());
    QVERIFY(!first->isVisible());
    QVERIFY(Window1::existing() && Window1::existing()->isVisible());

    Window2 *second = useTopic(f, 1);
    QCOMPARE(second, first);
    QVERIFY(second->isVisible());
    QCOMPARE(second->windowTitle(), QStringLiteral("Medicines"));
    QCOMPARE(second->Label3->text(), QStringLiteral("When"));
    QCOMPARE(second->rowModel()->rowCount(), 0);
    typeRow(second, {"Aspirin", "1", "", ""});
    QTest::mouseClick(second->AddRow, Qt::LeftButton);
    QTest::mouseClick(second->ShowTopics, Qt::LeftButton);
    QCOMPARE(f.folder.read("Medicines.txt"), QByteArray("Aspirin\t1\t\t\t\n"));
    QCOMPARE(f.folder.read("Doctors.txt"), QByteArray("Dr A\t1\t\t\t\nDr Z\t26\t\t\t\n"));

    Window2 *back = useTopic(f, 0);
    QCOMPARE(WindowFixture::column(back->rowModel(), 0), (QStringList{"Dr A", "Dr Z"}));
}

void tst_Window2::unreadableRecordFileIsNotOverwritten()
{
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    QDir().mkpath(f.folder.filePath("Doctors.txt"));
    Window2 *w = useTopic(f, 0);
    QCOMPARE(f.fakes.messages.size(), 1);
    typeRow(w, {"Dr Q", "", "", ""});
    QTest::mouseClick(w->AddRow, Qt::LeftButton);
    QTest::mouseClick(w->ShowTopics, Qt::LeftButton);
    QVERIFY(QFileInfo(f.folder.filePath("Doctors.txt")).isDir());
    QCOMPARE(f.fakes.messages.size(), 2);
    QVERIFY(f.fakes.messages.last().contains("Doctors.txt"));
}

QTEST_MAIN(tst_Window2)
#include "tst_window2.moc"
