#pragma once

#include "widgets/ImplicitInstance.h"
#include "widgets/TavixWindow.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>

#include <chrono>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tavix {

// The update check: asks the publisher's server for the update descriptor
// when it opens, then tells the user the running version is current, offers
// the other one, or reports that the server could not be reached.
class updateWindow final : public TavixWindow, public ImplicitInstance<updateWindow>
{
    Q_OBJECT

public:
    // A reply larger than this is refused rather than kept in memory.
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;
    static constexpr std::chrono::milliseconds DefaultTimeout{30000};

    updateWindow();
    ~updateWindow() override;

    void Event_Open();

    // Where the descriptor is fetched and how long the whole transfer may take;
    // an empty URL or a zero time goes back to the build's values.
    static void setDescriptorUrl(const QUrl &url);
    static QUrl descriptorUrl();
    static void setTimeout(std::chrono::milliseconds timeout);

    void hp_PageReceived(const QString &content);
    void hp_Error(int code);
    void askUpgrade(const QString &version, const QString &description,
                    const QString &downloadAddress, bool free);
    void PushButton1_Action();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void replyDataArrived();
    void replyFinished();
    void transferTimedOut();
    void stopRequest();
    void closeSelfTest();
    void focusTopicsWindow();

    QLabel *Label1;
    QProgressBar *ProgressBar1;
    QPushButton *PushButton1;
    QNetworkAccessManager *hp;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_deadline;
    QByteArray m_content;
};

} // namespace tavix
