/*
 * Receives the browser redirect of an OAuth2 binding on a local server, hands its code to a
 * waiting coroutine, and supplies the PKCE helpers. Bytes from each connection pass through
 * readFrom until a request target can be read; answer then judges it and may settle the shared
 * Deferred in m_outcome. waitForCode creates that Deferred, so a request read before it runs is
 * aborted. Code, refusal, time limit and close all meet there, and waitForCode turns the failures
 * into DmdataException.
 */
#include "services/dmdata/auth/dmdata_oauth.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

#include "async/alive_guard.h"
#include "clock/clock.h"
#include "services/dmdata/auth/dmdata_callback_request.h"
#include "services/dmdata/dmdata_exception.h"

namespace varnek {

namespace {

// Marks a refusal judged from the redirect itself, so waitForCode can pass its text on without the
// prefix other failures get.
class DmdataCallbackRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

// The port is copied while the server still listens, since serverPort() gives 0 once it is closed.
DmdataOAuthCallback::DmdataOAuthCallback(Clock& clock, std::unique_ptr<QTcpServer> server)
    : m_clock(clock), m_server(std::move(server)), m_port(m_server->serverPort()) {
    connect(m_server.get(), &QTcpServer::newConnection, this, &DmdataOAuthCallback::accept);
}

// Closing also fails a wait under way, which would otherwise stay suspended until its time limit.
DmdataOAuthCallback::~DmdataOAuthCallback() {
    close();
}

bool DmdataOAuthCallback::isListening() const {
    return m_server && m_server->isListening();
}

QCoro::Task<QString> DmdataOAuthCallback::waitForCode(QString expectedState) {
    const AliveGuard alive(this);
    m_expectedState = std::move(expectedState);
    const auto outcome = Deferred<QString>::create();
    // Shared with the coroutine, so the Deferred survives this object if the wait does.
    m_outcome = outcome;
    // Failing the Deferred instead of throwing sends a closed server through the same translation
    // as the other failures.
    if (!isListening()) {
        outcome->fail(std::make_exception_ptr(std::runtime_error("loopback server closed")));
    }
    const std::unique_ptr<ClockTimer> limit = m_clock.createTimer();
    limit->setSingleShot(true);
    QObject::connect(limit.get(), &ClockTimer::timeout, limit.get(), [outcome] {
        // The 300 s in the text is kWaitLimitMs (300'000 ms) written by hand; change both
        // together.
        outcome->fail(std::make_exception_ptr(
            std::runtime_error("no authorisation redirect arrived within 300 s")));
    });
    limit->start(kWaitLimitMs);

    std::exception_ptr failure;
    QString code;
    try {
        code = co_await outcome->wait();
    } catch (...) {
        // Kept and rethrown further down, so the server is closed first on either path.
        failure = std::current_exception();
    }
    // This object may be gone after the wait, so members are touched only while the guard holds.
    if (alive) {
        closeServer();
    }
    if (!failure) {
        co_return code;
    }
    try {
        // The order of the handlers matters: the first two types are std::exceptions too, and the
        // last handler would prefix their texts.
        std::rethrow_exception(failure);
    } catch (const DmdataCallbackRefusal& refusal) {
        throw DmdataException(QString::fromUtf8(refusal.what()).trimmed());
    } catch (const DmdataException&) {
        throw;
    } catch (const std::exception& error) {
        throw DmdataException(QStringLiteral("等待授权回调失败：") +
                              QString::fromUtf8(error.what()));
    }
}

void DmdataOAuthCallback::close() {
    closeServer();
    if (m_outcome) {
        m_outcome->fail(std::make_exception_ptr(std::runtime_error("loopback server closed")));
    }
}

// Leaves m_outcome alone, so answer can close the port and still settle the wait with its own
// result.
void DmdataOAuthCallback::closeServer() {
    if (m_server) {
        m_server->close();
    }
}

void DmdataOAuthCallback::accept() {
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        // The answer must outlive the server, which closes as soon as it is written.
        socket->setParent(nullptr);
        // Without a parent, a socket is deleted when it disconnects or when this object is
        // destroyed, whichever comes first.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(this, &QObject::destroyed, socket, &QObject::deleteLater);
    }
}

void DmdataOAuthCallback::readFrom(QTcpSocket* socket) {
    // A request may arrive in pieces; the bytes so far are kept as a property of their own socket,
    // so connections do not mix.
    QByteArray buffer = socket->property("varnekCallbackBuffer").toByteArray() + socket->readAll();
    if (buffer.size() > dmdata_callback_request::kMaxBytes) {
        socket->abort();
        return;
    }
    const std::optional<QByteArray> target = dmdata_callback_request::targetOf(buffer);
    if (!target) {
        socket->setProperty("varnekCallbackBuffer", buffer);
        return;
    }
    answer(socket, *target);
}

void DmdataOAuthCallback::answer(QTcpSocket* socket, const QByteArray& target) {
    if (!m_outcome || m_outcome->isSettled()) {
        socket->abort();
        return;
    }
    const dmdata_callback_request::Verdict verdict =
        dmdata_callback_request::judge(target, m_expectedState);
    if (verdict.outcome.isEmpty()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else {
        const QByteArray page = dmdata_callback_request::pageOf(verdict.outcome);
        socket->write((verdict.code ? QByteArray("HTTP/1.1 200 OK\r\n")
                                    : QByteArray("HTTP/1.1 400 Bad Request\r\n")) +
                      "Content-Type: text/html; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    }
    // Sends the buffered answer before closing, where abort would discard it.
    socket->disconnectFromHost();
    // Anything but the service's redirect for this binding leaves the wait as it was.
    if (!verdict.settles) {
        return;
    }
    closeServer();
    if (verdict.code) {
        m_outcome->resolve(*verdict.code);
    } else {
        m_outcome->fail(
            std::make_exception_ptr(DmdataCallbackRefusal(verdict.outcome.toStdString())));
    }
}

namespace dmdata_oauth {

// The 32-byte digest becomes 43 characters once the padding is dropped.
QString codeChallenge(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Draws whole 32-bit words, rounded up, and uses byteCount bytes of them: 10 bytes take (10 + 3) /
// 4 = 3 words and give 14 characters.
QString randomToken(int byteCount) {
    std::vector<quint32> words(static_cast<std::size_t>((byteCount + 3) / 4));
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), byteCount);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace dmdata_oauth
}  // namespace varnek
