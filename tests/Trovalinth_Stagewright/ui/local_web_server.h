/*
 * A local web server for network tests: it listens on a free localhost port, serves HTTPS with the
 * test certificate and key from the fixtures folder, or plain HTTP. Tests register a fixed
 * Response per path with route() and read the requested paths back with requests(). Each
 * connection is served inside the event loop: accept() wires up a reader that waits for the blank
 * line ending the request head, records the path, and hands the matching Response, or a 404, to
 * respond(), which writes it and closes. waitUntil() keeps that loop turning while a test waits
 * for its client.
 */
#pragma once
// A small web server for the network tests, on localhost in the test's own thread: HTTPS with the
// self-signed certificate in tests/fixtures/tls (which only the test client trusts), or plain HTTP.
// Each path answers with a fixed response; every request's path is recorded.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

namespace stagewright::test {

// Returns an empty array when the file cannot be opened, so the certificate or key built from it
// is empty rather than the call failing.
inline QByteArray fixtureBytes(const QString& name) {
    QFile file(QStringLiteral(TROVALINTH_FIXTURES "/tls/") + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

inline QSslCertificate testCertificate() {
    return QSslCertificate(fixtureBytes(QStringLiteral("localhost.crt")));
}

// The client side: the system's set-up plus trust in the test certificate.
inline QSslConfiguration trustingTestCertificate() {
    // Starts from the default trust store and adds the test certificate as a CA, so a client using
    // this accepts the server's self-signed certificate.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(testCertificate());
    return configuration;
}

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 10000) {
    // The condition is checked before the deadline, so a condition that already holds returns true
    // at once. Otherwise it polls every 5 ms with qWait, which keeps processing events, and
    // returns false once the time is up.
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(5);
    }
    return true;
}

class LocalWebServer {
public:
    struct Response {
        int status = 200;
        QByteArray reason = "OK";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // When set, the connection closes after this many bytes of the body (the announced length
        // stays the whole body's).
        qint64 dropAfter = -1;

        static Response ok(QByteArray body) {
            Response response;
            response.body = std::move(body);
            return response;
        }
        static Response error(int status, QByteArray reason, QByteArray body = {}) {
            Response response;
            response.status = status;
            response.reason = std::move(reason);
            response.body = std::move(body);
            return response;
        }
        static Response redirect(int status, const QUrl& location) {
            // Any status other than 301 gets the reason "Found". The body is empty and the target
            // goes in the Location header.
            Response response = error(status, status == 301 ? "Moved Permanently" : "Found");
            response.headers.append({"Location", location.toEncoded()});
            return response;
        }
        // The whole body is announced, but the connection closes after `sent` bytes.
        static Response dropped(QByteArray body, qint64 sent) {
            Response response = ok(std::move(body));
            response.dropAfter = sent;
            return response;
        }
    };

    enum class Kind { https, http };

    explicit LocalWebServer(Kind kind = Kind::https) : kind_(kind) {
        if (kind == Kind::https) {
            auto* server = new QSslServer();
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(testCertificate());
            configuration.setPrivateKey(QSslKey(fixtureBytes(QStringLiteral("localhost.key")), QSsl::Rsa));
            // Peer verification is off, so clients connect without presenting a certificate of
            // their own.
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            server->setSslConfiguration(configuration);
            server_.reset(server);
        } else {
            server_ = std::make_unique<QTcpServer>();
        }
        // This signal comes from QTcpServer, so one connection serves both kinds of server.
        QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, [this] { accept(); });
        // Port 0 lets the system pick a free port; port() and base() report the one it chose.
        server_->listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return server_->isListening(); }
    quint16 port() const { return server_->serverPort(); }
    QString base() const {
        return QStringLiteral("%1://localhost:%2")
            .arg(kind_ == Kind::https ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(port());
    }
    QUrl url(const QString& path) const { return QUrl(base() + path); }

    // A second route for the same path replaces the first.
    void route(const QString& path, Response response) { routes_[path] = std::move(response); }
    // The paths asked for, in order.
    const QStringList& requests() const { return requests_; }

private:
    void accept() {
        // Loops until nextPendingConnection returns null, so connections that arrive together are
        // all taken.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            // The shared buffer lives in the lambda, so each connection keeps its own partial
            // request between readyRead calls.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // Only the head matters: nothing is answered until the empty line arrives, and any
                // request body is ignored.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                // For example, "GET /file.zip?x=1 HTTP/1.1" splits on spaces, so the second word
                // "/file.zip?x=1" is the path, query included. A request line with no second word
                // records an empty path.
                const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
                buffer->clear();
                const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
                requests_.append(path);
                // Every request is recorded before it is answered, including paths with no route,
                // which get notFound().
                respond(socket, routes_.value(path, notFound()));
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Data that arrived before the connection above was made would raise no new readyRead,
            // so it is processed here.
            if (socket->bytesAvailable() > 0) emit socket->readyRead();
        }
    }

    static Response notFound() {
        Response response;
        response.status = 404;
        response.reason = "Not Found";
        response.body = "<html><body>Not Found</body></html>";
        return response;
    }

    static void respond(QTcpSocket* socket, const Response& response) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
        bool hasLength = false;
        for (const auto& [name, value] : response.headers) {
            head += name + ": " + value + "\r\n";
            // A Content-Length supplied by the caller is kept as is and stops the automatic one
            // from being added.
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) hasLength = true;
        }
        // This counts the whole body even when dropAfter cuts it short, so the client sees a
        // connection that ended too soon.
        if (!hasLength) head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        socket->write(response.dropAfter >= 0 ? response.body.left(response.dropAfter) : response.body);
        // Closes only after the written data has gone out, matching the "Connection: close" sent
        // in the head.
        socket->disconnectFromHost();
    }

    Kind kind_;
    std::unique_ptr<QTcpServer> server_;
    QMap<QString, Response> routes_;
    // Paths in arrival order, duplicates kept.
    QStringList requests_;
};

} // namespace stagewright::test
