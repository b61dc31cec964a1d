/*
 * Receives the browser's OAuth redirect on a local TCP server and hands the authorisation code to
 * a waiting coroutine. waitForCode() stores the expected state and a deferred outcome, then
 * suspends; accept() and readFrom() collect a request, and answer() checks it, writes a page and
 * settles that outcome. A time limit or close() can settle it as well, and whichever way it ends,
 * the server stops listening. The helpers at the end make the PKCE challenge, random tokens and
 * the page.
 */
#include "services/dmdata/dmdata_oauth.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <vector>

#include "core/clock.h"
#include "services/dmdata/dmdata_exception.h"

namespace varnek {

namespace {

// A browser's redirect request is a few hundred bytes; anything far larger is not one.
constexpr qsizetype kMaxCallbackRequestBytes = 16 * 1024;

const QString kCallbackSucceeded = QStringLiteral("已授权，正在完成绑定…");
const QString kCallbackMismatch = QStringLiteral("授权结果无效或 state 不匹配。");

// Marks a redirect that did arrive but was turned down. waitForCode() passes its text on as it is,
// while other failures get a prefix.
class DmdataCallbackRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Query values of a request target; "+" stands for a space as in a form.
QUrlQuery dmdataCallbackQuery(const QByteArray& target) {
    const qsizetype mark = target.indexOf('?');
    if (mark < 0) {
        return {};
    }
    QByteArray query = target.mid(mark + 1);
    const qsizetype fragment = query.indexOf('#');
    if (fragment >= 0) {
        query.truncate(fragment);
    }
    // Done before percent-decoding, so an encoded plus survives: "a+b%2Bc" becomes "a%20b%2Bc" and
    // then reads as "a b+c".
    query.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(query));
}

QString dmdataQueryValue(const QUrlQuery& query, const QString& name) {
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

}  // namespace

// The port is copied while the server listens, because serverPort() gives 0 once it is closed.
DmdataOAuthCallback::DmdataOAuthCallback(Clock& clock, std::unique_ptr<QTcpServer> server)
    : m_clock(clock), m_server(std::move(server)), m_port(m_server->serverPort()) {
    connect(m_server.get(), &QTcpServer::newConnection, this, &DmdataOAuthCallback::accept);
}

DmdataOAuthCallback::~DmdataOAuthCallback() {
    close();
}

bool DmdataOAuthCallback::isListening() const {
    return m_server && m_server->isListening();
}

QCoro::Task<QString> DmdataOAuthCallback::waitForCode(QString expectedState) {
    // This object may be destroyed during the wait. The outcome is also held locally, so after
    // resuming only the server needs this check.
    const QPointer<DmdataOAuthCallback> self(this);
    m_expectedState = std::move(expectedState);
    const auto outcome = Deferred<QString>::create();
    m_outcome = outcome;
    if (!isListening()) {
        outcome->fail(std::make_exception_ptr(std::runtime_error("loopback server closed")));
    }
    const std::unique_ptr<ClockTimer> limit = m_clock.createTimer();
    limit->setSingleShot(true);
    // The timer is local to the coroutine and goes away with it, so a finished wait leaves no
    // timeout behind.
    QObject::connect(limit.get(), &ClockTimer::timeout, limit.get(), [outcome] {
        outcome->fail(std::make_exception_ptr(
            std::runtime_error("no authorisation redirect arrived within 300 s")));
    });
    limit->start(kWaitLimitMs);

    // Keeping the exception instead of handling it in place lets the server close on success and
    // failure alike.
    std::exception_ptr failure;
    QString code;
    try {
        code = co_await outcome->wait();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        self->closeServer();
    }
    if (!failure) {
        co_return code;
    }
    try {
        // The refusal type derives from std::runtime_error, so it has to be caught ahead of
        // std::exception or its text would get the general prefix.
        std::rethrow_exception(failure);
    } catch (const DmdataCallbackRefusal& refusal) {
        // A redirect with an error but no description leaves a space at the end of the text, which
        // trimming removes.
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
        // Wakes a coroutine still suspended in waitForCode(); without this it would stay there
        // until the time limit.
        m_outcome->fail(std::make_exception_ptr(std::runtime_error("loopback server closed")));
    }
}

void DmdataOAuthCallback::closeServer() {
    if (m_server) {
        m_server->close();
    }
}

void DmdataOAuthCallback::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        // The answer must outlive the server, which closes as soon as it is written.
        socket->setParent(nullptr);
        // Without a parent the socket needs its own end: it is deleted on disconnect, or when this
        // object is destroyed.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(this, &QObject::destroyed, socket, &QObject::deleteLater);
    }
}

void DmdataOAuthCallback::readFrom(QTcpSocket* socket) {
    // A request may arrive in pieces. What came so far is kept as a property of the socket until
    // the blank line that ends the headers appears.
    QByteArray buffer = socket->property("varnekCallbackBuffer").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxCallbackRequestBytes) {
        socket->abort();
        return;
    }
    if (!buffer.contains("\r\n\r\n")) {
        socket->setProperty("varnekCallbackBuffer", buffer);
        return;
    }
    // "GET /?code=x HTTP/1.1" splits into three parts, and the second is the target. A line with
    // fewer than two parts gives an empty target, which answer() treats as a mismatch.
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    answer(socket, requestLine.size() >= 2 ? requestLine.at(1) : QByteArray());
}

void DmdataOAuthCallback::answer(QTcpSocket* socket, const QByteArray& target) {
    // Nobody is waiting yet, or the outcome is already decided, so a late request is dropped
    // without a page.
    if (!m_outcome || m_outcome->isSettled()) {
        socket->abort();
        return;
    }
    const QUrlQuery query = dmdataCallbackQuery(target);
    QString outcome;
    bool succeeded = false;
    if (query.hasQueryItem(QStringLiteral("error"))) {
        outcome = QStringLiteral("授权失败：") + dmdataQueryValue(query, QStringLiteral("error")) +
                  u' ' + dmdataQueryValue(query, QStringLiteral("error_description"));
    } else if (dmdataQueryValue(query, QStringLiteral("state")) == m_expectedState &&
               !dmdataQueryValue(query, QStringLiteral("code")).isEmpty()) {
        outcome = kCallbackSucceeded;
        succeeded = true;
    } else {
        outcome = kCallbackMismatch;
    }
    // The page is UTF-8 bytes already, so its size is the byte count Content-Length needs;
    // counting characters would cut Chinese text short.
    const QByteArray page = dmdata_oauth::outcomePage(outcome);
    socket->write((succeeded ? QByteArray("HTTP/1.1 200 OK\r\n")
                             : QByteArray("HTTP/1.1 400 Bad Request\r\n")) +
                  "Content-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    // Closes only after the pending bytes are written, so the browser still gets the page.
    socket->disconnectFromHost();
    closeServer();
    // Settling comes last because it releases the waiter; no member is used after it.
    if (succeeded) {
        m_outcome->resolve(dmdataQueryValue(query, QStringLiteral("code")));
    } else {
        m_outcome->fail(std::make_exception_ptr(DmdataCallbackRefusal(outcome.toStdString())));
    }
}

namespace dmdata_oauth {

QString codeChallenge(const QString& verifier) {
    // The 32 hash bytes give 43 URL-safe characters once the padding is left off.
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomToken(int byteCount) {
    // Rounds up to whole 32-bit words: 30 bytes need (30 + 3) / 4 = 8 words, of which the first 30
    // of 32 bytes are used.
    std::vector<quint32> words(static_cast<std::size_t>((byteCount + 3) / 4));
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), byteCount);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray outcomePage(const QString& outcome) {
    // The outcome can carry text from the redirect's query, so it is escaped before it goes into
    // the HTML.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>DMDATA</title>"
               "</head><body style=\"font-family: sans-serif; padding: 32px\"><h2>%1</h2>"
               "<p>可以关闭本页面并返回应用。</p></body></html>")
        .arg(outcome.toHtmlEscaped())
        .toUtf8();
}

}  // namespace dmdata_oauth
}  // namespace varnek
