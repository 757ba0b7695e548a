/*
 * Checks the About box while a TestDataFolder and a FakeSeams live in each test; the fake records
 * opened URLs and messages and sets the screen height. The tests cover its fixed size and title,
 * each control's geometry, font and text, the version label, the two buttons, and where the box
 * places itself. Placement depends on the stored Topics and Specific Topic window places in
 * prefModule, the place a Topics window stands and the screen height. cleanup closes every
 * top-level window and waits until neither window exists, so each test starts with none open.
 */
#include "info/AboutBox.h"

#include "FakeSeams.h"
#include "TestDataFolder.h"
#include "catalogue/Window1.h"
#include "core/BuildInfo.h"
#include "prefs/prefModule.h"
#include "widgets/MenuBars.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace tavix;

namespace {
// In a left column it means the box keeps whatever left it had before; in boxLeft it means no
// About box is open beforehand.
constexpr int Unchanged = -1;
// Where a new window goes by default: centred on the main screen's usable area.
constexpr int DefaultPlace = -2;

// Window1 is the Topics window and Window2 the Specific Topic window; the About box reads these
// globals when it places itself.
void storePositions(int window1Top, int window1Left, int window2Top, int window2Left)
{
    prefModule::Window1Top = window1Top;
    prefModule::Window1Left = window1Left;
    prefModule::Window2Top = window2Top;
    prefModule::Window2Left = window2Left;
}

// A Topics window standing at a place other than its stored one.
bool openTopicsWindowAt(int top, int left)
{
    Window1 *topics = Window1::instance();
    topics->setTop(top);
    topics->setLeft(left);
    // A move can take effect later, so this polls until Top and Left report the new place, and
    // returns false if they never do within qWaitFor's timeout.
    return QTest::qWaitFor([&] { return topics->Top() == top && topics->Left() == left; });
}
} // namespace

class tst_AboutBox : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void window();
    void controls_data();
    void controls();
    void versionIsTheBuilds();
    void buttonsOpenAddressesAndKeepTheBox_data();
    void buttonsOpenAddressesAndKeepTheBox();
    void ownPlacement_data();
    void ownPlacement();
    void aboutCommand_data();
    void aboutCommand();
    void aboutCommandTwiceKeepsOneBox();
};

void tst_AboutBox::cleanup()
{
    // Clears the handed-over Topics place so it cannot carry into the next row.
    AboutBox::setTopicsWindowPosition(std::nullopt);
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    QTRY_VERIFY(!AboutBox::existing());
    QTRY_VERIFY(!Window1::existing());
}

void tst_AboutBox::window()
{
    TestDataFolder folder;
    FakeSeams fakes;
    AboutBox *box = AboutBox::instance();
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QString("About..."));
    QCOMPARE(QSize(box->Width(), box->Height()), QSize(264, 258));
    // Equal minimum and maximum sizes keep the user from resizing the box.
    QCOMPARE(box->minimumSize(), box->maximumSize());
    QVERIFY(!box->menuWidget());
    QVERIFY(box->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void tst_AboutBox::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("arialSize"); // 0: the system font
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("alignment"); // horizontal, for labels

    QTest::newRow("Label1") << "Label1"
                            << "Tavix" << QRect(20, 20, 224, 45) << 30 << true
                            << int(Qt::AlignHCenter);
    QTest::newRow("Label3") << "Label3"
                            << "Version:" << QRect(82, 60, 56, 20) << 12 << true
                            << int(Qt::AlignLeft);
    QTest::newRow("Label4") << "Label4" << QString(build::LongVersion) << QRect(121, 60, 61, 20)
                            << 12 << true << int(Qt::AlignRight);
    QTest::newRow("Label2") << "Label2"
                            << "Developed by\nMarta Lindqvist\n\nSr. Beta Tester\nOren Halvorsen"
                            << QRect(80, 86, 104, 87) << 0 << false << int(Qt::AlignHCenter);
    QTest::newRow("PushButton1") << "PushButton1"
                                 << "Email Author" << QRect(72, 180, 120, 21) << 0 << true << 0;
    QTest::newRow("PushButton2") << "PushButton2"
                                 << "Visit Web Site" << QRect(72, 217, 120, 21) << 0 << true << 0;
}

void tst_AboutBox::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, rect);
    QFETCH(int, arialSize);
    QFETCH(bool, bold);
    QFETCH(int, alignment);

    TestDataFolder folder;
    FakeSeams fakes;
    const AboutBox *box = AboutBox::instance();
    const QWidget *control = box->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name + " is missing"));
    QCOMPARE(control->geometry(), rect);
    // A nonzero arialSize calls for Arial at that pixel size; otherwise the control must carry the
    // application font's family and point size, so a font set in code would fail here.
    if (arialSize) {
        QCOMPARE(control->font().family(), QString("Arial"));
        QCOMPARE(control->font().pixelSize(), arialSize);
    } else {
        QCOMPARE(control->font().family(), QApplication::font().family());
        QCOMPARE(control->font().pointSizeF(), QApplication::font().pointSizeF());
    }
    QCOMPARE(control->font().bold(), bold);

    // Labels must use plain text, so their text is never read as markup; any other control must be
    // a push button.
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
    } else {
        const auto *button = qobject_cast<const QPushButton *>(control);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        QVERIFY2(!button->isDefault(), "neither button answers Return");
    }
}

void tst_AboutBox::versionIsTheBuilds()
{
    TestDataFolder folder;
    FakeSeams fakes;
    const QLabel *version = AboutBox::instance()->findChild<QLabel *>("Label4");
    QVERIFY(version);
    QCOMPARE(version->text(), QString(build::LongVersion));
    // LongVersion must be the three numeric parts joined by dots, so major 2, minor 5 and bug 1
    // read 2.5.1.
    QCOMPARE(version->text(), QString("%1.%2.%3")
                                  .arg(build::MajorVersion)
                                  .arg(build::MinorVersion)
                                  .arg(build::BugVersion));
}

void tst_AboutBox::buttonsOpenAddressesAndKeepTheBox_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QUrl>("address");
    QTest::newRow("Email Author") << "PushButton1" << QUrl("mailto:" + QString(build::AuthorEmail));
    QTest::newRow("Visit Web Site") << "PushButton2" << QUrl(build::WebSite);
}

void tst_AboutBox::buttonsOpenAddressesAndKeepTheBox()
{
    QFETCH(QString, button);
    QFETCH(QUrl, address);
    TestDataFolder folder;
    FakeSeams fakes;
    QPointer<AboutBox> box = AboutBox::instance();
    QTest::mouseClick(box->findChild<QPushButton *>(button), Qt::LeftButton);
    // The fake records each URL the box asks to open; exactly this one must be there.
    QCOMPARE(fakes.openedUrls, QList<QUrl>{address});
    QCOMPARE(address.scheme(), button == "PushButton1" ? QString("mailto") : QString("https"));
    // qWait(0) lets queued events run, so a close posted by the click would already have happened;
    // the QPointer turns null if the box is deleted.
    QTest::qWait(0);
    QVERIFY2(box && box->isVisible(), "the About box stays open");
    QVERIFY(fakes.messages.isEmpty());
}

void tst_AboutBox::ownPlacement_data()
{
    QTest::addColumn<int>("window1Top");
    QTest::addColumn<int>("window1Left");
    QTest::addColumn<int>("window2Top");
    QTest::addColumn<int>("window2Left");
    QTest::addColumn<bool>("topicsOpen"); // standing at top 300, left 400
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");

    // The box is 258 high.
    QTest::newRow("Specific Topic window stored higher: beside the Topics window")
        << 200 << 50 << 100 << 500 << true << 1000 << 320 << 420;
    // Fit is judged from the stored Topics top: 200 + 258 = 458 equals the screen height, so the
    // box still goes 20 below and right of where the Topics window stands, at 320, 420.
    QTest::newRow("Topics window reference, bottom exactly at the screen's")
        << 200 << 50 << 100 << 500 << true << 458 << 320 << 420;
    // One point short: the top is lifted to 457 - 258 - 20 = 179 and the left is kept.
    QTest::newRow("Topics window reference, no room: lifted")
        << 200 << 50 << 100 << 500 << true << 457 << 179 << Unchanged;
    QTest::newRow("Topics window reference but closed: its stored place")
        << 200 << 50 << 100 << 500 << false << 1000 << 220 << 70;
    QTest::newRow("equal tops: the Specific Topic window's stored place")
        << 200 << 50 << 200 << 500 << true << 1000 << 220 << 520;
    QTest::newRow("Specific Topic window stored lower: its stored place")
        << 100 << 50 << 300 << 500 << true << 1000 << 320 << 520;
    // 242 + 258 = 500 just fits, so the box goes 20 below the stored Specific Topic top, at 262.
    QTest::newRow("Specific Topic window reference, bottom exactly at the screen's")
        << 100 << 50 << 242 << 500 << true << 500 << 262 << 520;
    // 300 + 258 = 558 passes 500, so the top becomes 500 - 258 - 20 = 222.
    QTest::newRow("Specific Topic window reference, no room: lifted")
        << 100 << 50 << 300 << 500 << true << 500 << 222 << Unchanged;
}

void tst_AboutBox::ownPlacement()
{
    QFETCH(int, window1Top);
    QFETCH(int, window1Left);
    QFETCH(int, window2Top);
    QFETCH(int, window2Left);
    QFETCH(bool, topicsOpen);
    QFETCH(int, screen);
    QFETCH(int, top);
    QFETCH(int, left);

    TestDataFolder folder;
    FakeSeams fakes;
    fakes.screenHeight = screen;
    // QPoint takes x first, so this is left 400, top 300, the place the topicsOpen column names.
    if (topicsOpen)
        AboutBox::setTopicsWindowPosition(QPoint(400, 300));
    storePositions(window1Top, window1Left, window2Top, window2Left);

    // Built directly and placed by Event_Open, so the left is read first for rows that keep it.
    AboutBox box;
    const int leftBefore = box.Left();
    box.Event_Open();
    QCOMPARE(box.Top(), top);
    QCOMPARE(box.Left(), left == Unchanged ? leftBefore : left);
}

void tst_AboutBox::aboutCommand_data()
{
    QTest::addColumn<int>("window2Top");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("boxLeft"); // an About box already open there, or none
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");

    // Stored: Topics window at top 100, left 50; it stands at top 300, left 400.
    // The Specific Topic window's stored place is left 700.
    QTest::newRow("room below: beside the Topics window as it stands")
        << 500 << 1000 << Unchanged << 320 << 420;
    // 100 + 258 = 358 from the stored Topics top exactly fits, so the box still goes beside the
    // Topics window as it stands.
    QTest::newRow("equal tops, bottom exactly at the screen's")
        << 100 << 358 << Unchanged << 320 << 420;
    // At 357 the top is lifted to 357 - 258 - 20 = 79, and the box already open at left 333 keeps
    // that left.
    QTest::newRow("no room: lifted, left kept") << 100 << 357 << 333 << 79 << 333;
    QTest::newRow("no room, new box: lifted, at its default left")
        << 100 << 357 << Unchanged << 79 << DefaultPlace;
    QTest::newRow("again while open: placed again") << 500 << 1000 << 333 << 320 << 420;
}

void tst_AboutBox::aboutCommand()
{
    QFETCH(int, window2Top);
    QFETCH(int, screen);
    QFETCH(int, boxLeft);

    TestDataFolder folder;
    FakeSeams fakes;
    // Puts the real Topics window at top 300, left 400, the place the command hands over.
    QVERIFY(openTopicsWindowAt(300, 400));
    storePositions(100, 50, window2Top, 700);
    if (boxLeft != Unchanged) {
        AboutBox *open = AboutBox::instance();
        open->setTop(40);
        open->setLeft(boxLeft);
        QTRY_COMPARE(open->Left(), boxLeft);
    }
    fakes.screenHeight = screen;

    // Through the Topics window's own menu, which hands over where it stands.
    QVERIFY2(dispatchMenuCommand(Window1::existing(), QStringLiteral("HelpAboutBox")),
             "the command reports itself handled");
    AboutBox *box = AboutBox::existing();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QTEST(box->Top(), "top");
    QFETCH(int, left);
    // DefaultPlace is no coordinate, so the box's horizontal centre is matched with that of the
    // primary screen's available area.
    if (left == DefaultPlace) {
        const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(box->geometry().center().x(), usable.center().x());
    } else {
        QCOMPARE(box->Left(), left);
    }
}

void tst_AboutBox::aboutCommandTwiceKeepsOneBox()
{
    TestDataFolder folder;
    FakeSeams fakes;
    // Both calls use the same stored place; the second must reuse the first box, and counting
    // AboutBox top-level widgets rules out a second one beside it.
    QVERIFY(showAboutBox(100, 50));
    AboutBox *first = AboutBox::existing();
    QVERIFY(showAboutBox(100, 50));
    QCOMPARE(AboutBox::existing(), first);
    int boxes = 0;
    for (const QWidget *window : QApplication::topLevelWidgets())
        boxes += qobject_cast<const AboutBox *>(window) != nullptr;
    QCOMPARE(boxes, 1);
}

QTEST_MAIN(tst_AboutBox)
#include "tst_aboutbox.moc"
