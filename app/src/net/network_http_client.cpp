/*
 * Sends requests through QNetworkAccessManager and returns once the status is known, leaving the
 * body to be pulled block by block. send() and ReplyBody::next() both check the reply's state,
 * then wait in replyProgress() for its next signal and check again. On success send() hands the
 * reply to a ReplyBody, which releases it at its end or on cancel. A failure before the status is
 * thrown by send(), a later one by next().
 */
#include "net/network_http_client.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>

#include "async/alive_guard.h"
#include "async/deferred.h"
#include "clock/clock.h"
#include "net/http_errors.h"
#include "net/tls_failure.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcHttp, "varnek.net.http")

// Errors of the transport itself; the others only echo an HTTP status whose
// answer is still delivered in full. Qt reports an HTTP 400 answer as a
// protocol error, so that one counts only without a status.
bool isTransportError(const QNetworkReply& reply) {
    const QNetworkReply::NetworkError error = reply.error();
    const int code = static_cast<int>(error);
    if (error == QNetworkReply::ProtocolInvalidOperationError &&
        reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        return false;
    }
    // Qt numbers connection and proxy errors below 200, content errors from 201, protocol errors
    // from 301 and server errors from 401. So a refused connection (1) counts, while a 404 answer
    // (203) or a 500 answer (401) does not.
    return error != QNetworkReply::NoError && (code < 200 || (code >= 300 && code < 400));
}

// Resumes on the reply's headers, its next block, its end, or its destruction.
QCoro::Task<void> replyProgress(QNetworkReply* reply) {
    const auto moved = Deferred<void>::create();
    // The slots hold the deferred weakly: if the waiting coroutine is destroyed, a later signal
    // finds nothing to resolve.
    const std::weak_ptr<Deferred<void>> weak = moved;
    const auto wake = [weak] {
        if (const auto deferred = weak.lock()) {
            deferred->resolve();
        }
    };
    const QMetaObject::Connection connections[] = {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, wake),
        QObject::connect(reply, &QNetworkReply::readyRead, wake),
        QObject::connect(reply, &QNetworkReply::finished, wake),
        QObject::connect(reply, &QObject::destroyed, wake),
    };
    co_await moved->wait();
    // Callers wait in a loop, so without this each pass would leave four more connections on the
    // reply. The handles stay usable even when the reply was destroyed.
    for (const QMetaObject::Connection& connection : connections) {
        QObject::disconnect(connection);
    }
}

class ReplyBody final : public ByteStream {
public:
    explicit ReplyBody(QNetworkReply* reply) : m_reply(reply) {}
    ~ReplyBody() override { cancel(); }

    QCoro::Task<std::optional<QByteArray>> next() override {
        while (m_reply) {
            // Buffered data goes first, so a transfer that breaks off still delivers what arrived
            // before next() throws.
            if (m_reply->bytesAvailable() > 0) {
                co_return m_reply->readAll();
            }
            if (m_reply->isFinished()) {
                const QPointer<QNetworkReply> reply = m_reply;
                // Cleared before the outcome is reported, so a further next() answers none and
                // cancel() has nothing left to abort.
                m_reply.clear();
                if (isTransportError(*reply)) {
                    const HttpRequestError error(reply->errorString(), reply->url());
                    reply->deleteLater();
                    throw error;
                }
                reply->deleteLater();
                co_return std::nullopt;
            }
            co_await replyProgress(m_reply);
        }
        co_return std::nullopt;
    }

    void cancel() override {
        // m_reply is emptied before abort(), which emits finished() and can wake a reader waiting
        // in next(); that reader must find no reply and answer none.
        if (const QPointer<QNetworkReply> reply = std::exchange(m_reply, nullptr)) {
            reply->abort();
            reply->deleteLater();
        }
    }

private:
    QPointer<QNetworkReply> m_reply;
};

std::map<QString, QString> headersOf(const QNetworkReply& reply) {
    std::map<QString, QString> headers;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        const QString key = QString::fromLatin1(name).toLower();
        const QString text = QString::fromLatin1(value);
        // The first occurrence claims the slot and later ones are appended in order: "a" then "b"
        // reads "a, b".
        auto [slot, inserted] = headers.try_emplace(key, text);
        if (!inserted) {
            slot->second += QStringLiteral(", ") + text;
        }
    }
    return headers;
}

// The timer runs from the moment the reply starts a connection until its
// request is on the wire; it lives as long as the reply does.
void armConnectTimer(QNetworkReply* reply, Clock& clock, qint64 timeoutMs) {
    // The slot on the reply's destroyed signal holds the owning pointer; the start slot captures a
    // raw one. A reused connection does not emit socketStartedConnecting, so its timer never
    // starts.
    const std::shared_ptr<ClockTimer> timer = clock.createTimer();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &ClockTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, timer.get(),
                     [timer = timer.get(), timeoutMs] { timer->start(timeoutMs); });
    for (const auto connectionIsUp :
         {&QNetworkReply::requestSent, &QNetworkReply::metaDataChanged, &QNetworkReply::finished}) {
        QObject::connect(reply, connectionIsUp, timer.get(), &ClockTimer::stop);
    }
    QObject::connect(reply, &QObject::destroyed, [timer] { timer->stop(); });
}

}  // namespace

NetworkHttpClient::NetworkHttpClient(QSslConfiguration tls, QObject* parent)
    : QObject(parent), m_tls(std::move(tls)), m_network(new QNetworkAccessManager(this)) {}

NetworkHttpClient::~NetworkHttpClient() = default;

// Only send() looks at this flag; requests and bodies already under way carry on.
void NetworkHttpClient::close() {
    m_closed = true;
}

void NetworkHttpClient::setConnectTimeout(Clock& clock, qint64 ms) {
    m_connectClock = &clock;
    m_connectTimeoutMs = ms;
}

QCoro::Task<StreamedResponse> NetworkHttpClient::send(PreparedRequest request, QObject* scope) {
    if (m_closed) {
        throw HttpRequestError(QStringLiteral("HTTP request failed. Client is already closed."),
                               request.url);
    }
    QNetworkRequest outgoing(request.url);
    outgoing.setSslConfiguration(m_tls);
    outgoing.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers) {
        outgoing.setRawHeader(name, value);
    }
    QPointer<QNetworkReply> reply =
        request.body.isEmpty() && request.method == "GET"
            ? m_network->get(outgoing)
            : m_network->sendCustomRequest(outgoing, request.method, request.body);
    if (scope != nullptr) {
        // The connection lasts as long as the reply, so it also covers the body after send() has
        // returned.
        connect(scope, &QObject::destroyed, reply, &QNetworkReply::abort);
    }
    if (m_connectClock != nullptr) {
        armConnectTimer(reply, *m_connectClock, m_connectTimeoutMs);
    }
    // Told before the reply fails: the reasons the server's certificate was refused.
    const auto refusals = std::make_shared<QList<QSslError>>();
    // The list is shared because the slot belongs to the reply, which can outlive this coroutine's
    // frame. The errors are recorded, not ignored, so the handshake still fails.
    connect(reply, &QNetworkReply::sslErrors, reply,
            [refusals](const QList<QSslError>& errors) { *refusals = errors; });
    // The client may be destroyed during the wait below, so its members are touched afterwards
    // only once alive has been checked.
    const AliveGuard alive(this);

    // Headers are known at the first block or at the end, whichever comes first.
    while (reply && !reply->isFinished() && reply->bytesAvailable() == 0 &&
           !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        co_await replyProgress(reply);
    }
    // The reply is gone if it was destroyed during the wait, as happens when the client and its
    // network manager are.
    if (!reply) {
        throw HttpRequestError(QStringLiteral("The request was abandoned."), request.url);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no answer came, so recorded certificate errors explain the failure better
    // than Qt's own error text. A URL without a port is reported with 443.
    if (!status.isValid() && !refusals->isEmpty()) {
        reply->deleteLater();
        const QString authority =
            request.url.host() + QLatin1Char(':') + QString::number(request.url.port(443));
        const TlsError refusal = tls_failure::refusal(authority, *refusals);
        // Every request meets it again until the trust or the server changes: said once.
        if (alive && m_lastTlsRefusal != refusal.message()) {
            m_lastTlsRefusal = refusal.message();
            qCWarning(lcHttp).noquote() << refusal.message();
        }
        throw refusal;
    }
    // Covers failed connections, the connect timeout and a destroyed scope, the last two through
    // abort(). An answer such as 404 has a status and goes on as a normal response.
    if (!status.isValid()) {
        const HttpRequestError error(reply->errorString(), request.url);
        reply->deleteLater();
        throw error;
    }
    if (alive) {
        // Any answer resets the memory, so the same refusal is logged again if it returns later.
        m_lastTlsRefusal.clear();
    }

    StreamedResponse response;
    response.statusCode = status.toInt();
    response.headers = headersOf(*reply);
    if (const auto length = response.header(QStringLiteral("content-length"))) {
        bool ok = false;
        const qint64 value = length->toLongLong(&ok);
        // A length that is not one number, such as the joined "5, 5", leaves contentLength empty.
        if (ok) {
            response.contentLength = value;
        }
    }
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (!reason.isEmpty()) {
        response.reasonPhrase = reason;
    }
    response.request = std::move(request);
    // From here the body is responsible for the reply: dropping the response aborts a transfer
    // still running.
    response.body = std::make_unique<ReplyBody>(reply);
    co_return response;
}

}  // namespace varnek
