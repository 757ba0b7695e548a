#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

// A web server on 127.0.0.1 for one test: it answers every request with one
// fixed reply, or holds the connection open without answering. With a
// certificate and key it speaks HTTPS.
class LocalHttpServer final : public QTcpServer
{
public:
    LocalHttpServer() { listen(QHostAddress::LocalHost); }

    // A whole reply: status line, a length, no keep-alive, the body.
    static QByteArray reply(int status, const QByteArray &body, const QByteArray &headers = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n" +
               "Content-Type: text/xml\r\n" + headers +
               "Content-Length: " + QByteArray::number(body.size()) + "\r\n" +
               "Connection: close\r\n\r\n" + body;
    }

    void answerWith(const QByteArray &response) { m_response = response; }
    void stall() { m_response.clear(); }
    void useTls(const QSslCertificate &certificate, const QSslKey &key)
    {
        m_certificate = certificate;
        m_key = key;
    }

    QUrl url(const QString &path = QStringLiteral("/Updates/tavix.xml")) const
    {
        QUrl address;
        address.setScheme(m_certificate.isNull() ? QStringLiteral("http")
                                                 : QStringLiteral("https"));
        address.setHost(QStringLiteral("127.0.0.1"));
        address.setPort(serverPort());
        address.setPath(path);
        return address;
    }

    QList<QByteArray> requests; // the head of every request received
    int disconnects = 0;        // connections the client closed or that ended

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket *socket = nullptr;
        if (m_certificate.isNull()) {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        } else {
            auto *tls = new QSslSocket(this);
            tls->setSocketDescriptor(descriptor);
            tls->setLocalCertificate(m_certificate);
            tls->setPrivateKey(m_key);
            tls->startServerEncryption();
            socket = tls;
        }
        const auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            received->append(socket->readAll());
            const qsizetype end = received->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            requests.append(received->left(end));
            received->clear();
            if (!m_response.isEmpty()) {
                socket->write(m_response);
                socket->disconnectFromHost();
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            ++disconnects;
            socket->deleteLater();
        });
    }

private:
    QByteArray m_response;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// An address on 127.0.0.1 where nothing listens: connecting to it is refused.
inline QUrl refusedUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    QUrl address(QStringLiteral("http://127.0.0.1/Updates/tavix.xml"));
    address.setPort(probe.serverPort());
    return address;
}
