/*
 * Drives the self-test window through QtTest. Each test builds it with selfTest::instance() or
 * showSelfTest() inside a fresh TestDataFolder, then checks its fixed layout, its version label,
 * that a repeated command reuses one window, and that its button hands the check over to the
 * update window. The hand-over tests also install FakeSeams, which record message boxes, and a
 * LocalHttpServer whose address goes to updateWindow::setDescriptorUrl before any window opens.
 * cleanup() runs after every test function and closes all top-level windows, so no window or
 * address carries into the next test.
 */
#include "update/selfTest.h"

#include "FakeSeams.h"
#include "TestDataFolder.h"
#include "core/BuildInfo.h"
#include "update/LocalHttpServer.h"
#include "update/updateWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace tavix;

class tst_SelfTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void window();
    void controls_data();
    void controls();
    void versionIsTheBuilds();
    void checkNowShowsOneWindow();
    void checkForUpdatesHandsOver_data();
    void checkForUpdatesHandsOver();
    void currentVersionEndsBothWindows();
};

// Closing can finish after this call returns, so the QTRY macros poll until neither singleton
// reports a window. The descriptor address is then reset with an empty QUrl.
void tst_SelfTest::cleanup()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    QTRY_VERIFY(!selfTest::existing());
    QTRY_VERIFY(!updateWindow::existing());
    updateWindow::setDescriptorUrl({});
}

void tst_SelfTest::window()
{
    TestDataFolder folder;
    selfTest *window = selfTest::instance();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QString("Self Test"));
    // The size is read through the window's Width() and Height(). Equal minimum and maximum sizes
    // pin it so it cannot be resized.
    QCOMPARE(QSize(window->Width(), window->Height()), QSize(212, 102));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!window->menuWidget());
    // Only a close button is expected in the title bar, with no minimize or maximize button.
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(
        !(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void tst_SelfTest::controls_data()
{
    // Each row names a child control found by object name. The alignment column is compared only
    // for labels, so the button row carries 0 there.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("alignment"); // horizontal, for labels

    QTest::newRow("Label1") << "Label1"
                            << "Version:" << QRect(43, 20, 61, 20) << int(Qt::AlignLeft);
    // The version caption is left-aligned and the version value is right-aligned beside it.
    QTest::newRow("Label2") << "Label2" << QString(build::LongVersion) << QRect(100, 20, 71, 20)
                            << int(Qt::AlignRight);
    QTest::newRow("PushButton1") << "PushButton1"
                                 << "Check for Updates" << QRect(28, 61, 157, 21) << 0;
}

void tst_SelfTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, rect);
    QFETCH(int, alignment);

    TestDataFolder folder;
    const selfTest *window = selfTest::instance();
    const QWidget *control = window->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name + " is missing"));
    QCOMPARE(control->geometry(), rect);
    // Every control must use the application font's family and be bold.
    QCOMPARE(control->font().family(), QApplication::font().family());
    QVERIFY(control->font().bold());
    // Labels are checked for text and horizontal alignment. Anything else must be a push button
    // and the default one, so Return activates it.
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
    } else {
        const auto *button = qobject_cast<const QPushButton *>(control);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        QVERIFY(button->isDefault());
    }
}

void tst_SelfTest::versionIsTheBuilds()
{
    TestDataFolder folder;
    const QLabel *version = selfTest::instance()->findChild<QLabel *>("Label2");
    QVERIFY(version);
    // Label2 must read major.minor.bug built from the build's parts; for example 3, 1 and 0 give
    // "3.1.0". Together with controls_data, this requires build::LongVersion to have that same
    // form.
    QCOMPARE(version->text(), QString("%1.%2.%3")
                                  .arg(build::MajorVersion)
                                  .arg(build::MinorVersion)
                                  .arg(build::BugVersion));
}

void tst_SelfTest::checkNowShowsOneWindow()
{
    TestDataFolder folder;
    // A false return is what lets the command go on to the framework.
    QVERIFY2(!showSelfTest(), "the command goes on to the framework");
    selfTest *first = selfTest::existing();
    QVERIFY(first && first->isVisible());

    // Another window takes the focus, so the second call must bring the existing self-test window
    // back to the front instead of building a new one.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    QVERIFY(!showSelfTest());
    QCOMPARE(selfTest::existing(), first);
    QTRY_COMPARE(QApplication::activeWindow(), first);
    // Counts the self-test windows among all top-level widgets; after two calls exactly one may
    // exist.
    int windows = 0;
    for (const QWidget *window : QApplication::topLevelWidgets())
        windows += qobject_cast<const selfTest *>(window) != nullptr;
    QCOMPARE(windows, 1);
}

void tst_SelfTest::checkForUpdatesHandsOver_data()
{
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("click") << false;
    QTest::newRow("Return") << true;
}

void tst_SelfTest::checkForUpdatesHandsOver()
{
    // The check must be started both by a mouse click and by Return, which reaches the button
    // because it is the default.
    QFETCH(bool, byReturn);
    TestDataFolder folder;
    FakeSeams fakes;
    LocalHttpServer server;
    // A stalled server keeps the update window waiting, so it can be seen open. Its single
    // recorded request shows that the check really started.
    server.stall();
    updateWindow::setDescriptorUrl(server.url());

    // QPointer becomes null when the window is deleted, which is how the hand-over is detected.
    QPointer<selfTest> window = selfTest::instance();
    QVERIFY(QTest::qWaitForWindowActive(window));
    if (byReturn)
        QTest::keyClick(window, Qt::Key_Return);
    else
        QTest::mouseClick(window->findChild<QPushButton *>("PushButton1"), Qt::LeftButton);

    QTRY_VERIFY2(window.isNull(), "the self-test window hands over and closes");
    updateWindow *update = updateWindow::existing();
    QVERIFY2(update && update->isVisible(), "the update window stays open");
    QTRY_COMPARE(server.requests.size(), 1);
    // No message box may appear while the check is still waiting.
    QVERIFY(fakes.messages.isEmpty());
    // The window is closed here, while the fakes and the server still exist, rather than left for
    // cleanup().
    update->close();
}

void tst_SelfTest::currentVersionEndsBothWindows()
{
    TestDataFolder folder;
    FakeSeams fakes;
    LocalHttpServer server;
    // A descriptor naming the running version ends the check with the current-version message.
    // After that message, both windows must be gone.
    server.answerWith(LocalHttpServer::reply(
        200, "<CurrentVersion>" + QByteArray(build::LongVersion) + "</CurrentVersion>"));
    updateWindow::setDescriptorUrl(server.url());

    showSelfTest();
    QTest::mouseClick(selfTest::existing()->findChild<QPushButton *>("PushButton1"),
                      Qt::LeftButton);
    QTRY_COMPARE(fakes.messages,
                 QStringList{"You are using the current version. No update is available."});
    QTRY_VERIFY(!updateWindow::existing());
    QTRY_VERIFY(!selfTest::existing());
}

QTEST_MAIN(tst_SelfTest)
#include "tst_selftest.moc"
