#include "update/updateWindow.h"

#include "core/BuildInfo.h"
#include "core/TextFile.h"
#include "update/Descriptor.h"
#include "update/UpgradeQuestion.h"
#include "update/selfTest.h"
#include "widgets/FixedControls.h"
#include "widgets/Seams.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace tavix {

namespace {
QUrl s_descriptorUrl;
std::chrono::milliseconds s_timeout{0};

// Only a reply with an HTTP status is a page: an error status still carries a
// document worth reading, while failures below HTTP (no connection, refused
// TLS or redirect, a dropped transfer) and proxy failures are not pages.
bool isPage(const QNetworkReply &reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
           (error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied);
}
} // namespace

updateWindow::updateWindow()
{
    setAttribute(Qt::WA_DeleteOnClose);
    makeFixedSizeWindow(this, QSize(300, 120), true);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Update"));

    Label1 = addLabel("Label1", QStringLiteral("Checking for update..."), QRect(20, 19, 266, 20),
                      arialFont(12), Qt::AlignLeft | Qt::AlignVCenter);

    ProgressBar1 = new QProgressBar(content());
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(20, 46, 260, 12);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    // Screen readers announce the bar by what it waits for.
    nameAfterLabel(ProgressBar1, Label1);

    PushButton1 = addButton("PushButton1", QStringLiteral("Cancel"), QRect(208, 80, 72, 20),
                            QApplication::font());
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, &updateWindow::PushButton1_Action);
    pressOnKeys(PushButton1, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                              QKeySequence(Qt::Key_Escape)});

    hp = new QNetworkAccessManager(this);
    hp->setObjectName(QStringLiteral("hp"));

    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &updateWindow::transferTimedOut);
}

updateWindow::~updateWindow()
{
    stopRequest();
}

void updateWindow::setDescriptorUrl(const QUrl &url)
{
    s_descriptorUrl = url;
}

QUrl updateWindow::descriptorUrl()
{
    return s_descriptorUrl.isEmpty() ? QUrl(QString::fromUtf8(build::UpdateUrl)) : s_descriptorUrl;
}

void updateWindow::setTimeout(std::chrono::milliseconds timeout)
{
    s_timeout = timeout;
}

void updateWindow::Event_Open()
{
    ProgressBar1->setMaximum(0);

    m_reply = hp->get(QNetworkRequest(descriptorUrl()));
    connect(m_reply, &QNetworkReply::readyRead, this, &updateWindow::replyDataArrived);
    connect(m_reply, &QNetworkReply::finished, this, &updateWindow::replyFinished);
    m_deadline->start(s_timeout.count() > 0 ? s_timeout : DefaultTimeout);

    focusTopicsWindow();
}

void updateWindow::replyDataArrived()
{
    // One byte past the bound is enough to know the reply is too large.
    m_content += m_reply->read(MaxReplyBytes + 1 - m_content.size());
    if (m_content.size() > MaxReplyBytes) {
        stopRequest();
        hp_Error(QNetworkReply::UnknownContentError);
    }
}

void updateWindow::replyFinished()
{
    if (!isPage(*m_reply)) {
        const int code = m_reply->error();
        stopRequest();
        hp_Error(code);
        return;
    }
    replyDataArrived();
    if (!m_reply)
        return;
    stopRequest();
    hp_PageReceived(decodeText(m_content));
}

void updateWindow::transferTimedOut()
{
    stopRequest();
    hp_Error(QNetworkReply::TimeoutError);
}

void updateWindow::stopRequest()
{
    m_deadline->stop();
    if (!m_reply)
        return;
    // Nothing the reply still says may reach this window: it is done with it.
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void updateWindow::hp_PageReceived(const QString &content)
{
    if (content.isEmpty()) {
        close();
        return;
    }
    const descriptor::UpdateDescriptor published = descriptor::readDescriptor(content);
    ProgressBar1->hide();
    if (descriptor::isCurrentVersion(published.version, build::MajorVersion, build::MinorVersion,
                                     build::BugVersion)) {
        Label1->setText(QStringLiteral("This version is current."));
        Label1->repaint();
        seams::messageBoxes().message(
            QStringLiteral("You are using the current version. No update is available."));
        close();
        closeSelfTest();
        return;
    }
    askUpgrade(published.version, published.description, QString::fromUtf8(build::DownloadUrl),
               published.free);
}

void updateWindow::hp_Error(int code)
{
    seams::messageBoxes().beep();
    seams::messageBoxes().message(QStringLiteral("There was a communication error ") +
                                  QStringLiteral("with the website. Please try ") +
                                  QStringLiteral("again later. (Code: ") + QString::number(code) +
                                  u')');
    close();
    closeSelfTest();
    focusTopicsWindow();
}

void updateWindow::askUpgrade(const QString &version, const QString &description,
                              const QString &downloadAddress, bool free)
{
    const QString message = descriptor::newVersionMessage(
        descriptor::shownPart(version), QString::fromUtf8(build::ShortVersion), free);
    switch (seams::upgradeQuestion().ask(this, message, descriptor::shownPart(description))) {
    case UpgradeQuestion::Answer::Cancel:
        close();
        break;
    case UpgradeQuestion::Answer::Download:
        seams::urls().openUrl(QUrl(downloadAddress));
        close();
        break;
    case UpgradeQuestion::Answer::GoToWebsite:
        // The window stays until the user cancels it.
        seams::urls().openUrl(QUrl(QString::fromUtf8(build::WebSite)));
        break;
    }
}

void updateWindow::PushButton1_Action()
{
    close();
}

void updateWindow::closeEvent(QCloseEvent *event)
{
    // Closing ends the check: no answer may arrive after the window is gone.
    stopRequest();
    TavixWindow::closeEvent(event);
}

void updateWindow::closeSelfTest()
{
    if (selfTest *window = selfTest::existing())
        window->close();
}

void updateWindow::focusTopicsWindow()
{
    // Only a Topics window that is already there: making one while a Topic is
    // open would put two main windows on the screen. It is known by its name,
    // as the update check stands beside the catalogue, not above it.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<TavixWindow *>(widget);
        if (window && !window->isClosed() && window->objectName() == u"Window1") {
            window->activateWindow();
            return;
        }
    }
}

} // namespace tavix
