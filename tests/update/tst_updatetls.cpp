/*
 * Runs the update check over TLS against a LocalHttpServer that serves HTTPS on 127.0.0.1.
 * initTestCase makes two self-signed certificates with the openssl command and adds only the first
 * to the process-wide default SSL configuration, so the second stands for a server no CA vouches
 * for. Each test points updateWindow at its server, opens the window and waits for it to close. It
 * then reads the outcome from FakeSeams: the message shown, and in some tests the beep count and
 * which servers saw a request.
 */
#include "update/updateWindow.h"

#include "FakeSeams.h"
#include "TestDataFolder.h"
#include "core/BuildInfo.h"
#include "update/LocalHttpServer.h"

#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QtTest>

using namespace tavix;

// The check over HTTPS, as the build's address asks for: the TLS backend is
// there, a trusted server is read, and a redirect down to plain HTTP is refused.
class tst_UpdateTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void tlsBackendLoads();
    void descriptorOverHttps();
    void redirectToPlainHttpIsRefused();
    void untrustedServerIsRefused();

private:
    // Holds the generated key and certificate files. The folder lives as long as the test object,
    // so every test function can use them.
    QTemporaryDir m_keys;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QSslCertificate m_strangerCertificate;
    QSslKey m_strangerKey;
};

namespace {
// A throw-away certificate for 127.0.0.1 and its key, made with openssl.
bool makeCertificate(const QString &folder, const QString &name, QSslCertificate *certificate,
                     QSslKey *key)
{
    // Without an openssl executable on the search path the helper fails, and initTestCase stops
    // the whole run.
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty())
        return false;
    QProcess make;
    make.setWorkingDirectory(folder);
    make.start(openssl,
               {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj",
                "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    // A run that takes longer than 30 seconds or exits nonzero counts as failure.
    if (!make.waitForFinished(30000) || make.exitCode() != 0)
        return false;
    QFile certificateFile(folder + '/' + name + ".pem");
    QFile keyFile(folder + '/' + name + ".key");
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    *certificate = QSslCertificate(&certificateFile, QSsl::Pem);
    *key = QSslKey(&keyFile, QSsl::Ec, QSsl::Pem);
    // Succeeds only if both files parsed, since malformed PEM data yields a null certificate or
    // key.
    return !certificate->isNull() && !key->isNull();
}
} // namespace

void tst_UpdateTls::initTestCase()
{
    QVERIFY2(makeCertificate(m_keys.path(), "trusted", &m_certificate, &m_key),
             "the openssl command makes the test certificates");
    QVERIFY2(makeCertificate(m_keys.path(), "stranger", &m_strangerCertificate, &m_strangerKey),
             "the openssl command makes the test certificates");
    // Trusted by this process only.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    // The changed default configuration applies to the SSL sockets the update window creates later
    // in this process. Its requests therefore trust the first certificate but not the stranger.
    trusting.addCaCertificate(m_certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
}

void tst_UpdateTls::cleanup()
{
    // Closes a window left by a failed test and waits until it is really gone before the address
    // is reset.
    if (updateWindow *window = updateWindow::existing())
        window->close();
    QTRY_VERIFY(!updateWindow::existing());
    updateWindow::setDescriptorUrl({});
}

void tst_UpdateTls::tlsBackendLoads()
{
    // The build's own update address must use HTTPS, and a TLS backend must load at run time. On
    // failure, the message lists the backends that are available.
    QCOMPARE(QUrl(build::UpdateUrl).scheme(), QString("https"));
    QVERIFY2(QSslSocket::supportsSsl(), qPrintable("no TLS backend at run time; available: " +
                                                   QSslSocket::availableBackends().join(", ")));
}

void tst_UpdateTls::descriptorOverHttps()
{
    TestDataFolder folder;
    FakeSeams fakes;
    LocalHttpServer server;
    // A trusted certificate and a current-version descriptor, so a working TLS exchange ends with
    // the current-version message and no beep.
    server.useTls(m_certificate, m_key);
    server.answerWith(LocalHttpServer::reply(
        200, "<CurrentVersion>" + QByteArray(build::LongVersion) + "</CurrentVersion>"));
    updateWindow::setDescriptorUrl(server.url());
    QCOMPARE(server.url().scheme(), QString("https"));

    updateWindow::instance();
    QTRY_VERIFY(!updateWindow::existing());
    QCOMPARE(fakes.messages,
             QStringList{"You are using the current version. No update is available."});
    QCOMPARE(fakes.beeps, 0);
}

void tst_UpdateTls::redirectToPlainHttpIsRefused()
{
    TestDataFolder folder;
    FakeSeams fakes;
    LocalHttpServer plain;
    plain.answerWith(LocalHttpServer::reply(200, "<CurrentVersion>99.0</CurrentVersion>"));
    LocalHttpServer secure;
    secure.useTls(m_certificate, m_key);
    // The secure server answers 301 with a Location pointing at the plain server's http URL.
    secure.answerWith(
        LocalHttpServer::reply(301, "", "Location: " + plain.url().toEncoded() + "\r\n"));
    updateWindow::setDescriptorUrl(secure.url());

    updateWindow::instance();
    QTRY_VERIFY(!updateWindow::existing());
    // The check must stop with InsecureRedirectError and one beep, and no request may reach the
    // plain server.
    QCOMPARE(secure.requests.size(), 1);
    QVERIFY2(plain.requests.isEmpty(), "the redirect to plain HTTP was followed");
    QCOMPARE(fakes.messages,
             QStringList{"There was a communication error with the website. Please try again "
                         "later. (Code: " +
                         QString::number(QNetworkReply::InsecureRedirectError) + ")"});
    QCOMPARE(fakes.beeps, 1);
}

void tst_UpdateTls::untrustedServerIsRefused()
{
    TestDataFolder folder;
    FakeSeams fakes;
    LocalHttpServer server;
    // The stranger certificate is not among the CA certificates, so the handshake fails before any
    // HTTP request is sent. That is why the server must record none.
    server.useTls(m_strangerCertificate, m_strangerKey);
    server.answerWith(LocalHttpServer::reply(200, "<CurrentVersion>99.0</CurrentVersion>"));
    updateWindow::setDescriptorUrl(server.url());

    updateWindow::instance();
    QTRY_VERIFY(!updateWindow::existing());
    QVERIFY2(server.requests.isEmpty(), "a request went to a server nobody vouches for");
    QCOMPARE(fakes.messages,
             QStringList{"There was a communication error with the website. Please try again "
                         "later. (Code: " +
                         QString::number(QNetworkReply::SslHandshakeFailedError) + ")"});
}

QTEST_MAIN(tst_UpdateTls)
#include "tst_updatetls.moc"
