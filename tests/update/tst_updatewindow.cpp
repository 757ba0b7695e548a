/*
 * Tests the update window's whole check: the GET for the descriptor, how the CurrentVersion, Free
 * and Description elements are read, the message or offer that follows, the answers to the upgrade
 * question, the limits on reply and text size, errors, time-outs and cancelling. Each test builds
 * a Check, which points the window at its own LocalHttpServer and installs the fakes.
 * WatchingBoxes records beeps and messages together with the window's label and bar at that
 * moment, and ScriptedQuestion stands in for the upgrade dialog with a preset answer. Tests of the
 * real dialog remove that fake and answer through DialogAnswerer.
 */
#include "update/updateWindow.h"

#include "FakeSeams.h"
#include "TestDataFolder.h"
#include "catalogue/Window1.h"
#include "core/BuildInfo.h"
#include "update/LocalHttpServer.h"
#include "update/UpgradeQuestion.h"
#include "update/selfTest.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace tavix;
using namespace std::chrono_literals;

namespace {

// The exact wording of the current-version message, which tests compare against what the boxes
// recorded.
const QString CurrentMessage = "You are using the current version. No update is available.";

QString errorMessage(int code)
{
    return "There was a communication error with the website. Please try again later. (Code: " +
           QString::number(code) + ")";
}

// Builds the offer text the question must receive. For example, offer("99.0", true) reads "Version
// 99.0 is now available. (You are using version " plus build::ShortVersion plus ".) This is a free
// upgrade..."; the paid form offers the trial version instead.
QString offer(const QString &version, bool free)
{
    return "Version " + version + " is now available. (You are using version " +
           QString(build::ShortVersion) + ".) " +
           (free ? "This is a free upgrade. Would you like to automatically download this update "
                   "(using your web browser)?"
                 : "This is a paid upgrade. Would you like to automatically download the trial "
                   "version (using your web browser)?");
}

// Formats the running version as major.minor.bug, with an optional tail such as ".7" for a
// four-part version.
QString runningVersion(const QString &tail = {})
{
    return QString("%1.%2.%3")
               .arg(build::MajorVersion)
               .arg(build::MinorVersion)
               .arg(build::BugVersion) +
           tail;
}

// A version below the running one.
QString olderVersion()
{
    // Lowers the last nonzero part by one and fills the parts after it with 99. For example, 2.4.3
    // gives 2.4.2, 2.4.0 gives 2.3.99, and 2.0.0 gives 1.99.99.
    if (build::BugVersion > 0)
        return QString("%1.%2.%3")
            .arg(build::MajorVersion)
            .arg(build::MinorVersion)
            .arg(build::BugVersion - 1);
    if (build::MinorVersion > 0)
        return QString("%1.%2.99").arg(build::MajorVersion).arg(build::MinorVersion - 1);
    return QString("%1.99.99").arg(build::MajorVersion - 1);
}

QByteArray descriptor(const QString &version, const QString &free = "No",
                      const QString &description = "Faster printing.")
{
    // The values go into the XML unescaped, so markup in a description arrives in the reply as
    // written.
    return ("<?xml version=\"1.0\"?>\n<Update>\n<CurrentVersion>" + version +
            "</CurrentVersion>\n<Free>" + free + "</Free>\n<Description>" + description +
            "</Description>\n</Update>\n")
        .toUtf8();
}

// Records beeps and messages in order, with what the update window showed
// while the message was up.
class WatchingBoxes final : public MessageBoxes
{
public:
    // Installs itself as the message-box seam for its lifetime. The destructor clears the seam to
    // null rather than restoring an earlier one.
    WatchingBoxes() { seams::setMessageBoxes(this); }
    ~WatchingBoxes() override { seams::setMessageBoxes(nullptr); }

    void message(const QString &text) override
    {
        events.append(text);
        // While the update window is still open, its label text and bar visibility are recorded
        // with the message. A message after the window is gone adds only to events, so labelTexts
        // can be shorter than events.
        if (const updateWindow *window = updateWindow::existing()) {
            labelTexts.append(window->findChild<QLabel *>("Label1")->text());
            barsShown.append(window->findChild<QProgressBar *>("ProgressBar1")->isVisible());
        }
    }
    // Every other kind of box through this fake is declined.
    bool confirm(const QString &) override { return false; }
    bool choose(const QString &, const QString &, const QString &) override { return false; }
    bool ask(const QString &, const QString &, const QString &) override { return false; }
    void beep() override { events.append("beep"); }

    QStringList events;
    QStringList labelTexts;
    QList<bool> barsShown;
};

class ScriptedQuestion final : public UpgradeQuestion
{
public:
    ScriptedQuestion() { seams::setUpgradeQuestion(this); }
    ~ScriptedQuestion() override { seams::setUpgradeQuestion(nullptr); }

    // Records each question and whether its parent is the open update window, then returns the
    // preset answer, which is Cancel unless a test sets it.
    Answer ask(QWidget *parent, const QString &message, const QString &description) override
    {
        messages.append(message);
        descriptions.append(description);
        parentIsWindow = parent && parent == updateWindow::existing();
        return answer;
    }

    Answer answer = Answer::Cancel;
    QStringList messages;
    QStringList descriptions;
    bool parentIsWindow = false;
};

// Answers the first dialog that comes up modally, from within its own event loop.
class DialogAnswerer
{
public:
    // Polls every 10 ms for an active modal dialog. The timer keeps firing inside the dialog's own
    // event loop, which lets a test answer a dialog that blocks in exec(). The timer stops at the
    // first visible dialog, so later dialogs are left alone.
    explicit DialogAnswerer(std::function<void(QDialog *)> answer) : m_answer(std::move(answer))
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_poll.stop();
            m_answer(box);
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
    std::function<void(QDialog *)> m_answer;
};

// Everything one check needs: its own data folder, the fakes, a server.
struct Check
{
    // Members are built in declaration order, so the server already exists when the constructor
    // body hands its URL to the window.
    Check() { updateWindow::setDescriptorUrl(server.url()); }
    ~Check()
    {
        // Ends any check still running while the fakes and the server are there.
        if (updateWindow *window = updateWindow::existing())
            window->close();
        updateWindow::setDescriptorUrl({});
        // Tests that shorten the time-out get it set back to 0ms here.
        updateWindow::setTimeout(0ms);
    }

    TestDataFolder folder;
    FakeSeams fakes;
    WatchingBoxes boxes;
    ScriptedQuestion question;
    LocalHttpServer server;
};

} // namespace

class tst_UpdateWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void layout();
    void asksForTheDescriptor();
    void replies_data();
    void replies();
    void answers_data();
    void answers();
    void realDialog_data();
    void realDialog();
    void longServerText_data();
    void longServerText();
    void longServerTextFitsTheScreen_data();
    void longServerTextFitsTheScreen();
    void refusedConnection();
    void droppedTransfer();
    void givesTheFocusBackToAnOpenTopicsWindow();
    void stalledServerTimesOut();
    void replySize_data();
    void replySize();
    void cancelWhileWaiting_data();
    void cancelWhileWaiting();
};

// Also waits for the Topics window that one test opens, so each test starts with no windows.
void tst_UpdateWindow::cleanup()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    QTRY_VERIFY(!updateWindow::existing());
    QTRY_VERIFY(!selfTest::existing());
    QTRY_VERIFY(!Window1::existing());
}

void tst_UpdateWindow::layout()
{
    Check check;
    check.server.stall();
    updateWindow *window = updateWindow::instance();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QString("Update"));
    // The window must be application-modal and of fixed size, with a minimize button but no
    // maximize button.
    QCOMPARE(window->windowModality(), Qt::ApplicationModal);
    QCOMPARE(QSize(window->Width(), window->Height()), QSize(300, 120));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    const auto *label = window->findChild<QLabel *>("Label1");
    QVERIFY(label);
    QCOMPARE(label->text(), QString("Checking for update..."));
    QCOMPARE(label->geometry(), QRect(20, 19, 266, 20));
    QCOMPARE(label->font().family(), QString("Arial"));
    QCOMPARE(label->font().pixelSize(), 12);
    QVERIFY(!label->font().bold());

    const auto *bar = window->findChild<QProgressBar *>("ProgressBar1");
    QVERIFY(bar);
    QCOMPARE(bar->geometry(), QRect(20, 46, 260, 12));
    // A range of 0 to 0 puts a QProgressBar into its busy mode, with no end position.
    QVERIFY2(bar->minimum() == 0 && bar->maximum() == 0, "the bar runs without an end");
    QVERIFY(bar->isVisible());

    const auto *button = window->findChild<QPushButton *>("PushButton1");
    QVERIFY(button);
    QCOMPARE(button->text(), QString("Cancel"));
    QCOMPARE(button->geometry(), QRect(208, 80, 72, 20));
    QVERIFY(button->isDefault());
    QVERIFY(!button->font().bold());
}

void tst_UpdateWindow::asksForTheDescriptor()
{
    Check check;
    check.server.stall();
    updateWindow::instance();
    QTRY_COMPARE(check.server.requests.size(), 1);
    // The request line must name exactly this path over HTTP/1.1. On failure, the raw request is
    // printed.
    QVERIFY2(check.server.requests[0].startsWith("GET /Updates/tavix.xml HTTP/1.1\r\n"),
             check.server.requests[0].constData());
}

void tst_UpdateWindow::replies_data()
{
    // Each row pairs a raw HTTP response with what must follow it: the messages shown, the offers
    // passed to the question, and the descriptions given with them. A row with none of these
    // expects the window to close silently.
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("offers");
    QTest::addColumn<QStringList>("descriptions");

    const QStringList none;
    // A fourth part after the running version still counts as current.
    QTest::newRow("current, with a fourth part")
        << LocalHttpServer::reply(200, descriptor(runningVersion(".7"), "Yes"))
        << QStringList{CurrentMessage} << none << none;
    // The build's third part is 0 on a first release; otherwise two parts are not current.
    const QString twoParts = QString("%1.%2").arg(build::MajorVersion).arg(build::MinorVersion);
    if (build::BugVersion == 0) {
        QTest::newRow("current, third part missing")
            << LocalHttpServer::reply(200, descriptor(twoParts)) << QStringList{CurrentMessage}
            << none << none;
    } else {
        QTest::newRow("third part missing is another version")
            << LocalHttpServer::reply(200, descriptor(twoParts)) << none
            << QStringList{offer(twoParts, false)} << QStringList{"Faster printing."};
    }
    // Blanks and line breaks around the version are ignored, both here and in the next row.
    QTest::newRow("current, pretty-printed")
        << LocalHttpServer::reply(200, descriptor("\n    " + runningVersion() + "\n  "))
        << QStringList{CurrentMessage} << none << none;
    QTest::newRow("new version, pretty-printed")
        << LocalHttpServer::reply(200, descriptor("\r\n\t99.0\r\n")) << none
        << QStringList{offer("99.0", false)} << QStringList{"Faster printing."};
    // Any version other than the running one is offered, even an older one.
    QTest::newRow("older version")
        << LocalHttpServer::reply(200, descriptor(olderVersion())) << none
        << QStringList{offer(olderVersion(), false)} << QStringList{"Faster printing."};
    QTest::newRow("free in small letters")
        << LocalHttpServer::reply(200, descriptor("99.0", "yes")) << none
        << QStringList{offer("99.0", true)} << QStringList{"Faster printing."};
    QTest::newRow("free in capitals")
        << LocalHttpServer::reply(200, descriptor("99.0", "YES")) << none
        << QStringList{offer("99.0", true)} << QStringList{"Faster printing."};
    // Free is matched without regard to case but is not trimmed, so a leading blank makes the
    // upgrade a paid one.
    QTest::newRow("blank before yes is paid")
        << LocalHttpServer::reply(200, descriptor("99.0", " yes")) << none
        << QStringList{offer("99.0", false)} << QStringList{"Faster printing."};
    QTest::newRow("description with markup, as sent")
        << LocalHttpServer::reply(
               200, descriptor("99.0", "No",
                               "<img src=\"http://127.0.0.1:1/x.png\"> <a href=\"x\">y</a>"))
        << none << QStringList{offer("99.0", false)}
        << QStringList{"<img src=\"http://127.0.0.1:1/x.png\"> <a href=\"x\">y</a>"};
    // A body with none of the elements still produces an offer, with an empty version and an empty
    // description.
    QTest::newRow("none of the elements")
        << LocalHttpServer::reply(200, "<html><body>Moved elsewhere</body></html>") << none
        << QStringList{offer("", false)} << QStringList{""};
    // The status code is not consulted: a 404 or 500 body is read like any other.
    QTest::newRow("error status, elements in the body")
        << LocalHttpServer::reply(404, descriptor(runningVersion())) << QStringList{CurrentMessage}
        << none << none;
    QTest::newRow("server error, new version in the body")
        << LocalHttpServer::reply(500, descriptor("99.0", "Yes")) << none
        << QStringList{offer("99.0", true)} << QStringList{"Faster printing."};
    // An empty body, with either status, ends the check with no message and no question.
    QTest::newRow("empty body") << LocalHttpServer::reply(200, "") << none << none << none;
    QTest::newRow("empty body, error status")
        << LocalHttpServer::reply(404, "") << none << none << none;
}

void tst_UpdateWindow::replies()
{
    QFETCH(QByteArray, response);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, offers);

    Check check;
    check.server.answerWith(response);
    selfTest::instance();
    updateWindow::instance();
    // Every row must close the window, whatever the reply was.
    QTRY_VERIFY2(!updateWindow::existing(), "the window closes once the reply is handled");

    QCOMPARE(check.boxes.events, messages);
    QCOMPARE(check.question.messages, offers);
    // QTEST reads the descriptions column straight from the row, which is why it has no QFETCH.
    QTEST(check.question.descriptions, "descriptions");
    QVERIFY(check.fakes.openedUrls.isEmpty());
    if (!offers.isEmpty())
        QVERIFY2(check.question.parentIsWindow, "the dialog sits on the update window");
    // The one message must appear while the window is still up, with its label already changed and
    // the bar hidden.
    if (!messages.isEmpty()) {
        QCOMPARE(check.boxes.labelTexts, QStringList{"This version is current."});
        QCOMPARE(check.boxes.barsShown, QList<bool>{false});
    }
    // Only a current-version answer (or an error) closes the self-test window.
    QTRY_COMPARE(selfTest::existing() == nullptr, !messages.isEmpty());
}

void tst_UpdateWindow::answers_data()
{
    QTest::addColumn<UpgradeQuestion::Answer>("answer");
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::addColumn<bool>("staysOpen");

    // Only Go to Website keeps the update window open. Download opens build::DownloadUrl and
    // closes the window, and Cancel opens nothing.
    QTest::newRow("cancel") << UpgradeQuestion::Answer::Cancel << QList<QUrl>{} << false;
    QTest::newRow("download") << UpgradeQuestion::Answer::Download
                              << QList<QUrl>{QUrl(build::DownloadUrl)} << false;
    QTest::newRow("go to website")
        << UpgradeQuestion::Answer::GoToWebsite << QList<QUrl>{QUrl(build::WebSite)} << true;
}

void tst_UpdateWindow::answers()
{
    QFETCH(UpgradeQuestion::Answer, answer);
    QFETCH(bool, staysOpen);

    Check check;
    check.server.answerWith(LocalHttpServer::reply(200, descriptor("99.0")));
    check.question.answer = answer;
    // QPointer turns null once the window deletes itself, so its state shows whether the window
    // stayed open.
    QPointer<updateWindow> window = updateWindow::instance();
    QTRY_COMPARE(check.question.messages.size(), 1);
    QTEST(check.fakes.openedUrls, "opened");
    QTRY_COMPARE(!window.isNull(), staysOpen);
    if (staysOpen) {
        QVERIFY(window->isVisible());
        // After Go to Website, the window shows its checking label again with the bar hidden and
        // waits for Cancel. The question must not be asked a second time.
        QCOMPARE(window->findChild<QLabel *>("Label1")->text(), QString("Checking for update..."));
        QVERIFY(!window->findChild<QProgressBar *>("ProgressBar1")->isVisible());
        QTest::mouseClick(window->findChild<QPushButton *>("PushButton1"), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
    }
    QVERIFY(check.boxes.events.isEmpty());
    QCOMPARE(check.question.messages.size(), 1);
}

void tst_UpdateWindow::realDialog_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::addColumn<bool>("staysOpen");

    QTest::newRow("go to website") << "Go to Website" << QList<QUrl>{QUrl(build::WebSite)} << true;
    QTest::newRow("ok") << "OK" << QList<QUrl>{QUrl(build::DownloadUrl)} << false;
    QTest::newRow("cancel") << "Cancel" << QList<QUrl>{} << false;
    QTest::newRow("Return") << "Return" << QList<QUrl>{QUrl(build::DownloadUrl)} << false;
    QTest::newRow("Escape") << "Escape" << QList<QUrl>{} << false;
}

// The Qt dialog itself: its title, the question with the server's explanation
// in smaller text under it, the icon and the buttons, with markup from the
// server shown as the characters it is made of.
void tst_UpdateWindow::realDialog()
{
    QFETCH(QString, press);
    QFETCH(bool, staysOpen);

    Check check;
    // With the question seam cleared, the test expects the real dialog, which the DialogAnswerer
    // below operates.
    seams::setUpgradeQuestion(nullptr);
    // Markup in both the version and the description checks that the dialog shows them as literal
    // characters.
    const QString version = "<b>9</b>.0";
    const QString description = "<img src=\"http://127.0.0.1:1/x.png\"><a href=\"x\">link</a>";
    check.server.answerWith(LocalHttpServer::reply(200, descriptor(version, "Yes", description)));

    QString title, message, explanation, buttons, defaultButton;
    bool explanationUnder = false;
    qreal messageSize = 0;
    qreal explanationSize = 0;
    bool questionIcon = false;
    bool parentIsWindow = false;
    // Runs inside the dialog's event loop. It first reads everything the dialog shows, then
    // presses the row's button or key, and rejects the dialog when the row names neither.
    const DialogAnswerer answerer([&](QDialog *box) {
        title = box->windowTitle();
        // Shown as plain text, the markup stays in the text as typed.
        const auto *messageView = box->findChild<QTextEdit *>("Message");
        const auto *explanationView = box->findChild<QTextEdit *>("Explanation");
        if (messageView && explanationView) {
            message = messageView->toPlainText();
            explanation = explanationView->toPlainText();
            // The explanation's top edge must be at or below the message's bottom edge, both
            // mapped into dialog coordinates.
            explanationUnder = explanationView->mapTo(box, QPoint(0, 0)).y() >=
                               messageView->mapTo(box, QPoint(0, messageView->height())).y();
            messageSize = QFontInfo(messageView->font()).pointSizeF();
            explanationSize = QFontInfo(explanationView->font()).pointSizeF();
        }
        if (const auto *icon = box->findChild<QLabel *>("Icon")) {
            // The icon is compared pixel for pixel with the style's question icon drawn at the
            // same size.
            const QImage shown = icon->pixmap().toImage();
            const QImage question = box->style()
                                        ->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, box)
                                        .pixmap(shown.size())
                                        .toImage();
            questionIcon = !shown.isNull() && shown == question;
        }
        parentIsWindow = box->parentWidget() && box->parentWidget() == updateWindow::existing();
        QPushButton *chosen = nullptr;
        // Captions lose their & mnemonic markers before any comparison. All of them are collected
        // into a "|"-separated list.
        for (QPushButton *b : box->findChildren<QPushButton *>()) {
            buttons += b->text().remove('&') + "|";
            if (b->isDefault())
                defaultButton += b->text().remove('&');
            if (b->text().remove('&') == press)
                chosen = b;
        }
        // Return and Escape have no buttons of their own, so they are sent as keys. The table
        // expects Return to act like OK and Escape like Cancel.
        if (chosen)
            chosen->click();
        else if (press == "Return")
            QTest::keyClick(box, Qt::Key_Return);
        else if (press == "Escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->reject();
    });

    QPointer<updateWindow> window = updateWindow::instance();
    QTRY_VERIFY2(!title.isEmpty(), "the new-version dialog appears");
    QCOMPARE(title, QString("New version available!"));
    QCOMPARE(message, offer(version, true));
    QCOMPARE(explanation, description);
    QVERIFY2(explanationUnder, "the explanation stands under the message");
    QVERIFY2(explanationSize < messageSize,
             qPrintable(QStringLiteral("explanation in %1 points, message in %2")
                            .arg(explanationSize)
                            .arg(messageSize)));
    QVERIFY2(questionIcon, "the question icon");
    QVERIFY2(parentIsWindow, "the dialog sits on the update window");
    QVERIFY2(buttons.contains("OK|") && buttons.contains("Cancel|") &&
                 buttons.contains("Go to Website|"),
             qPrintable(buttons));
    QCOMPARE(defaultButton, QString("OK"));

    // Only Go to Website may leave the update window open after the dialog is answered.
    QTRY_COMPARE(!window.isNull(), staysOpen);
    QTEST(check.fakes.openedUrls, "opened");
    QVERIFY(check.boxes.events.isEmpty());
}

namespace {

constexpr qsizetype Million = 1000000;

// As much of a text from the server as the dialog shows.
QString shownPart(const QString &text)
{
    // The limit the tests expect: a text of up to 2000 characters passes unchanged, and a longer
    // one becomes its first 2000 characters followed by one ellipsis character, 2001 characters in
    // all.
    return text.size() <= 2000 ? text : text.left(2000) + QChar(0x2026);
}

QString wordsOfLength(qsizetype length)
{
    // Repeats a phrase and cuts it to exactly length characters, so the text has ordinary word
    // breaks.
    QString text;
    while (text.size() < length)
        text += "Faster printing and smaller files. ";
    text.truncate(length);
    return text;
}

} // namespace

void tst_UpdateWindow::longServerText_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shownVersion");
    QTest::addColumn<QString>("shownDescription");

    const QString ellipsis(QChar(0x2026));
    const QString words = wordsOfLength(Million);
    QTest::newRow("long description") << "99.0" << words << "99.0" << words.left(2000) + ellipsis;
    // A million-character version is cut just like a description. The last row, at exactly 2000
    // characters, must pass unchanged.
    QTest::newRow("long version") << "9" + QString(Million - 1, '0') << "Faster."
                                  << "9" + QString(1999, '0') + ellipsis << "Faster.";
    QTest::newRow("both at the bound") << "9" + QString(1999, '0') << words.left(2000)
                                       << "9" + QString(1999, '0') << words.left(2000);
}

// The dialog is handed no more of the server's text than it can show.
void tst_UpdateWindow::longServerText()
{
    QFETCH(QString, version);
    QFETCH(QString, description);
    QFETCH(QString, shownVersion);
    QFETCH(QString, shownDescription);

    Check check;
    check.server.answerWith(LocalHttpServer::reply(200, descriptor(version, "No", description)));
    updateWindow::instance();
    // The longer wait allows for building and parsing replies of a million characters.
    QTRY_VERIFY_WITH_TIMEOUT(!updateWindow::existing(), 20000);
    QCOMPARE(check.question.messages, QStringList{offer(shownVersion, false)});
    QCOMPARE(check.question.descriptions, QStringList{shownDescription});
}

void tst_UpdateWindow::longServerTextFitsTheScreen_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("description");

    // Each row tests wrapping in a different way: ordinary words, one unbroken run, nothing but
    // line breaks, or an unbroken version.
    QTest::newRow("description of some pages") << "99.0" << wordsOfLength(20000);
    QTest::newRow("description of words") << "99.0" << wordsOfLength(Million);
    QTest::newRow("description without a break") << "99.0" << QString(Million, 'x');
    QTest::newRow("description of line breaks") << "99.0"
                                                << "Faster." + QString(Million, '\n');
    QTest::newRow("version without a break") << QString(Million, '9') << "Faster.";
}

// Whatever the reply holds, the real dialog comes up at once and lies within
// the screen's usable area, its buttons in reach and its texts, as far as they
// are shown, a scroll away.
void tst_UpdateWindow::longServerTextFitsTheScreen()
{
    QFETCH(QString, version);
    QFETCH(QString, description);

    Check check;
    seams::setUpgradeQuestion(nullptr);
    check.server.answerWith(LocalHttpServer::reply(200, descriptor(version, "No", description)));

    qint64 shownAfter = -1;
    QRect available, frame;
    QStringList buttonsOutside;
    QStringList captions;
    QHash<QString, QString> texts;
    QStringList cutShort;
    QElapsedTimer clock;
    clock.start();
    const DialogAnswerer answerer([&](QDialog *box) {
        shownAfter = clock.elapsed();
        available = box->screen()->availableGeometry();
        frame = box->frameGeometry();
        for (const QTextEdit *view : box->findChildren<QTextEdit *>()) {
            texts.insert(view->objectName(), view->toPlainText());
            // What does not fit is in reach of the scroll bar.
            const int height = qCeil(view->document()->size().height());
            const int shown = view->viewport()->height();
            const QScrollBar *bar = view->verticalScrollBar();
            if (height > shown && (!bar->isVisible() || bar->maximum() + shown < height))
                cutShort.append(view->objectName());
        }
        QPushButton *cancel = nullptr;
        for (QPushButton *button : box->findChildren<QPushButton *>()) {
            const QString caption = button->text().remove('&');
            captions.append(caption);
            // Each button's rectangle, in global coordinates, must lie wholly within the screen's
            // available area.
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            if (!button->isVisible() || !available.contains(onScreen))
                buttonsOutside.append(caption);
            if (caption == "Cancel")
                cancel = button;
        }
        if (cancel)
            cancel->click();
        else
            box->reject();
    });
    QPointer<updateWindow> window = updateWindow::instance();
    QTRY_VERIFY_WITH_TIMEOUT(shownAfter >= 0, 60000);
    // The dialog must appear within 3 seconds of the window opening, however large the reply. The
    // 60-second wait only keeps a slow failure from hanging the run.
    QVERIFY2(shownAfter < 3000, qPrintable(QStringLiteral("shown after %1 ms").arg(shownAfter)));
    QVERIFY2(available.contains(frame),
             qPrintable(QStringLiteral("dialog at %1,%2 %3x%4 on a usable area of %5x%6")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(available.width())
                            .arg(available.height())));
    QVERIFY2(captions.contains("OK") && captions.contains("Cancel") &&
                 captions.contains("Go to Website"),
             qPrintable(captions.join('|')));
    QVERIFY2(buttonsOutside.isEmpty(), qPrintable("out of reach: " + buttonsOutside.join('|')));
    // Both texts must be cut exactly as shownPart describes.
    QCOMPARE(texts.value("Message"), offer(shownPart(version), false));
    QCOMPARE(texts.value("Explanation"), shownPart(description));
    QVERIFY2(cutShort.isEmpty(),
             qPrintable("cannot be scrolled to its end: " + cutShort.join('|')));
    QTRY_VERIFY2(window.isNull(), "Cancel closes the update window");
    QVERIFY(check.fakes.openedUrls.isEmpty());
}

void tst_UpdateWindow::refusedConnection()
{
    Check check;
    // Replaces the Check's server address with refusedUrl(), so the test expects the connection to
    // be refused.
    updateWindow::setDescriptorUrl(refusedUrl());
    selfTest::instance();
    updateWindow::instance();

    QTRY_VERIFY(!updateWindow::existing());
    // An error beeps first and then shows the message with the QNetworkReply error code.
    QCOMPARE(check.boxes.events,
             (QStringList{"beep", errorMessage(QNetworkReply::ConnectionRefusedError)}));
    QVERIFY(check.question.messages.isEmpty());
    QTRY_VERIFY2(!selfTest::existing(), "the self-test window closes with the update window");
    QVERIFY2(!Window1::existing(), "no Topics window is made to give it the focus");
}

void tst_UpdateWindow::droppedTransfer()
{
    // Headers promise more than the server sends before it hangs up: that is a
    // broken transfer, not a page.
    Check check;
    // Content-Length promises 500 bytes but far fewer follow before the close. The reply must
    // therefore end as RemoteHostClosedError instead of being parsed.
    check.server.answerWith("HTTP/1.1 200 OK\r\nContent-Length: 500\r\nConnection: close\r\n\r\n"
                            "<CurrentVersion>99.0</CurrentVersion>");
    updateWindow::instance();
    QTRY_VERIFY(!updateWindow::existing());
    QCOMPARE(check.boxes.events,
             (QStringList{"beep", errorMessage(QNetworkReply::RemoteHostClosedError)}));
    QVERIFY(check.question.messages.isEmpty());
}

// A Topics window that was open before the check must be active again once the error closes the
// update window.
void tst_UpdateWindow::givesTheFocusBackToAnOpenTopicsWindow()
{
    Check check;
    updateWindow::setDescriptorUrl(refusedUrl());
    Window1 *topics = Window1::instance();
    QVERIFY(QTest::qWaitForWindowActive(topics));
    updateWindow::instance();
    QTRY_VERIFY(!updateWindow::existing());
    QCOMPARE(check.boxes.events.size(), 2);
    QTRY_COMPARE(QApplication::activeWindow(), topics);
}

void tst_UpdateWindow::stalledServerTimesOut()
{
    Check check;
    check.server.stall();
    // With a 300 ms time-out, the stalled request must end with TimeoutError, and the server must
    // see the connection dropped exactly once.
    updateWindow::setTimeout(300ms);
    updateWindow::instance();
    QTRY_COMPARE(check.server.requests.size(), 1);
    QTRY_VERIFY(!updateWindow::existing());
    QCOMPARE(check.boxes.events, (QStringList{"beep", errorMessage(QNetworkReply::TimeoutError)}));
    QTRY_COMPARE(check.server.disconnects, 1);
}

void tst_UpdateWindow::replySize_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QStringList>("messages");

    // A reply of exactly MaxReplyBytes is still read. One byte more is refused with
    // UnknownContentError, and so is twenty times the bound.
    QTest::newRow("at the bound") << qsizetype(updateWindow::MaxReplyBytes)
                                  << QStringList{CurrentMessage};
    QTest::newRow("one byte over")
        << qsizetype(updateWindow::MaxReplyBytes + 1)
        << QStringList{"beep", errorMessage(QNetworkReply::UnknownContentError)};
    QTest::newRow("far over") << qsizetype(20 * updateWindow::MaxReplyBytes)
                              << QStringList{"beep",
                                             errorMessage(QNetworkReply::UnknownContentError)};
}

void tst_UpdateWindow::replySize()
{
    QFETCH(qsizetype, size);
    Check check;
    QByteArray body = descriptor(runningVersion());
    // Pads the descriptor with trailing spaces until the body is exactly size bytes. The body
    // stays a valid current-version descriptor, so only its size can cause an error.
    body.append(size - body.size(), ' ');
    check.server.answerWith(LocalHttpServer::reply(200, body));
    updateWindow::instance();
    QTRY_VERIFY_WITH_TIMEOUT(!updateWindow::existing(), 20000);
    QTEST(check.boxes.events, "messages");
}

void tst_UpdateWindow::cancelWhileWaiting_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "click";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Return") << "return";
    QTest::newRow("close box") << "close";
}

// Every way of dismissing the waiting window must abort the request, which the server sees as one
// disconnect. Nothing may be shown afterwards, not even the time-out.
void tst_UpdateWindow::cancelWhileWaiting()
{
    QFETCH(QString, how);
    Check check;
    check.server.stall();
    // Short enough that a request left running would report its time-out
    // below, long enough that a busy machine cancels before it.
    const auto timeout = 1500ms;
    updateWindow::setTimeout(timeout);
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    QPointer<updateWindow> window = updateWindow::instance();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_COMPARE(check.server.requests.size(), 1);

    if (how == "click")
        QTest::mouseClick(window->findChild<QPushButton *>("PushButton1"), Qt::LeftButton);
    else if (how == "escape")
        QTest::keyClick(window, Qt::Key_Escape);
    else if (how == "return")
        QTest::keyClick(window, Qt::Key_Return);
    else
        window->close();

    QTRY_VERIFY(window.isNull());
    // The aborted request must drop its connection within one second.
    QTRY_COMPARE_WITH_TIMEOUT(check.server.disconnects, 1, 1000);
    // Give a late answer or the time-out the chance to show something.
    QTest::qWait(int(std::max<qint64>(200, timeout.count() + 200 - sinceOpen.elapsed())));
    QVERIFY2(check.boxes.events.isEmpty(), qPrintable(check.boxes.events.join(" / ")));
    QVERIFY(check.question.messages.isEmpty());
}

QTEST_MAIN(tst_UpdateWindow)
#include "tst_updatewindow.moc"
