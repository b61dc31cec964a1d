/*
 * Sends HTTPS requests as HTTP/2 streams and returns a response once its status is known, leaving
 * the body to be read as it arrives. send() runs attempt(), which leases a connection from the
 * pool for the request's host and port, and sendOverHttp2() then opens the stream on it and waits
 * for the status. A pool in need of a connection calls dial(), which queues callers behind
 * m_dialing so that dialNow() runs for one at a time. Coroutines may still be waiting when the
 * client is destroyed, so after a wait they ask an AliveGuard before touching members. The
 * destructor fails the dials still waiting, and close() hands the pools to closeAll().
 */
#include "net/http2_client.h"

#include <QLoggingCategory>
#include <QSslSocket>

#include <algorithm>
#include <array>

#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "net/http2_connection.h"
#include "net/http_errors.h"
#include "net/http_reason_phrase.h"
#include "net/tls_failure.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcHttp2, "varnek.net.http2")

// A leased connection that is no longer open before the request started on
// it: the one failure send() tries again.
class ConnectionClosedByPeer : public std::runtime_error {
public:
    ConnectionClosedByPeer() : std::runtime_error("The connection was closed by the peer.") {}
};

std::exception_ptr clientDisposed() {
    return std::make_exception_ptr(HttpStateError(QStringLiteral("The client was disposed.")));
}

// The ":authority" of a request: the host alone on the default port.
QString authorityOf(const QUrl& url) {
    // QUrl::host() gives an IPv6 address without its brackets. They are put back here, as the
    // colons of the address would otherwise run into the one before the port.
    const QString host = url.host().contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + url.host() + QLatin1Char(']')
                             : url.host();
    // A URL without a port counts as 443, so it gives the same authority as one that spells 443
    // out; port 8443 is appended as ":8443".
    const int port = url.port(443);
    return port == 443 ? host : host + QLatin1Char(':') + QString::number(port);
}

bool isAscii(const QByteArray& bytes) {
    // The cast matters where char is signed: there the byte 0xC3 is negative and would pass a
    // plain comparison with 0x80.
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Accepts plain digits only, so "200" gives 200 while "+200", " 200" and an empty text give
// nothing. The limit of nine digits keeps the largest value, 999999999, within an int, so toInt()
// cannot overflow.
std::optional<int> strictInteger(const QString& text) {
    if (text.isEmpty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        })) {
        return std::nullopt;
    }
    return text.toInt();
}

// Joins repeated fields in order of arrival: "a" followed by "b" under one name is stored as "a,
// b". The name is matched exactly as it was received.
void addHeader(std::map<QString, QString>& headers, const QString& name, const QString& value) {
    auto [slot, inserted] = headers.try_emplace(name, value);
    if (!inserted) {
        slot->second += QStringLiteral(", ") + value;
    }
}

// Passes the outcome of one Deferred, value or error, on to another. dialNow() puts its time limit
// on the second, so a timeout fails only that one and leaves the connection's own Deferred alone.
QCoro::Task<void> forward(std::shared_ptr<Deferred<void>> from,
                          std::shared_ptr<Deferred<void>> to) {
    try {
        co_await from->wait();
        to->resolve();
    } catch (...) {
        to->fail(std::current_exception());
    }
}

// Frees the stream's slot as soon as the stream is over on the wire, read or not.
QCoro::Task<void> releaseWhenClosed(std::shared_ptr<Deferred<void>> closed,
                                    std::shared_ptr<PoolLease> lease) {
    co_await closed->wait();
    lease->release();
}

// The body of an HTTP/2 response. Its state is shared with a pending read, so
// dropping the body while a read waits is safe.
class Http2ResponseBody final : public ByteStream {
public:
    Http2ResponseBody(std::shared_ptr<Http2Stream> stream, std::shared_ptr<PoolLease> lease,
                      QUrl uri, std::deque<QByteArray> early)
        : m_state(std::make_shared<State>(
              State{std::move(stream), std::move(lease), std::move(uri), std::move(early)})) {}
    // Dropping a body that was not read to its end resets the stream, so the server stops sending
    // and the slot is freed. After a normal end, finished is already set and this does nothing.
    ~Http2ResponseBody() override { cancel(); }

    QCoro::Task<std::optional<QByteArray>> next() override { return read(m_state); }

    void cancel() override {
        // The flag is set before the stream is terminated, so a repeated cancel() returns here,
        // and a read that wakes up because of it sees finished and stops looping.
        if (std::exchange(m_state->finished, true)) {
            return;
        }
        m_state->stream->terminate();
        m_state->lease->release();
    }

private:
    struct State {
        std::shared_ptr<Http2Stream> stream;
        std::shared_ptr<PoolLease> lease;
        QUrl uri;
        std::deque<QByteArray> early;
        bool finished = false;
    };

    // Static, with the state passed by value, so the waiting coroutine never depends on the body
    // object itself. Blocks that came ahead of the status go out first, which keeps the bytes in
    // the order they arrived.
    static QCoro::Task<std::optional<QByteArray>> read(std::shared_ptr<State> state) {
        while (!state->early.empty()) {
            QByteArray block = std::move(state->early.front());
            state->early.pop_front();
            co_return block;
        }
        while (!state->finished) {
            std::optional<Http2Message> message;
            try {
                message = co_await state->stream->next();
            } catch (const std::exception& error) {
                // Marked finished before throwing, so the next call ends with nullopt instead of
                // waiting on a failed stream, and the destructor does not cancel it again.
                state->finished = true;
                state->lease->release();
                throw HttpRequestError(QString::fromUtf8(error.what()), state->uri);
            }
            if (!message) {
                state->finished = true;
                state->lease->release();
                co_return std::nullopt;
            }
            // Header blocks after the response's own, such as trailers, are not exposed.
            if (!message->headers) {
                co_return message->data;
            }
        }
        co_return std::nullopt;
    }

    std::shared_ptr<State> m_state;
};

}  // namespace

Http2Client::Http2Client(Clock& clock, QSslConfiguration tls, QObject* parent)
    : QObject(parent), m_clock(clock), m_tls(std::move(tls)) {
    // Only "h2" is offered in ALPN, as there is no HTTP/1.1 path to fall back to. dialNow() checks
    // what the server picked.
    m_tls.setAllowedNextProtocols({QByteArrayLiteral("h2")});
}

Http2Client::~Http2Client() {
    m_closed = true;
    // The queue is emptied before the turns fail, so whatever a failure sets off finds no further
    // dial to start. Failing them wakes the dials that would otherwise wait forever for a turn.
    for (const std::shared_ptr<Deferred<void>>& turn : std::exchange(m_dialTurns, {})) {
        turn->fail(clientDisposed());
    }
    // These are the dials already connecting or waiting for SETTINGS. The pointers are weak, so
    // steps that are already over are simply skipped.
    for (const std::weak_ptr<Deferred<void>>& step : m_dialSteps) {
        if (const auto pending = step.lock()) {
            pending->fail(clientDisposed());
        }
    }
    // Lets whenClosed() complete even when the client is destroyed before closeAll() is through.
    if (m_closing) {
        m_closing->resolve();
    }
}

QCoro::Task<StreamedResponse> Http2Client::send(PreparedRequest request, QObject* scope) {
    if (m_closed) {
        throw HttpRequestError(QStringLiteral("HTTP request failed. Client is already closed."),
                               request.url);
    }
    if (request.url.scheme() != QLatin1String("https")) {
        throw HttpRequestError(QStringLiteral("Http2Client only supports https (got \"%1\").")
                                   .arg(request.url.scheme()),
                               request.url);
    }
    const AliveGuard alive(this);
    // Tells two cases apart: an empty optional means the caller gave no scope, while a null
    // QPointer inside it means the scope was given and has since been destroyed. Only the second
    // aborts the request.
    const std::optional<QPointer<QObject>> abortScope =
        scope != nullptr ? std::optional(QPointer<QObject>(scope)) : std::nullopt;
    // Read once and kept, so a retry sends the very same bytes.
    std::optional<QByteArray> body;
    std::exception_ptr failure;
    // Two rounds at most. A ConnectionClosedByPeer in round 0 leads to round 1, and a second one
    // ends the loop; other errors break out after the first round.
    for (int round = 0; round < 2 && alive; ++round) {
        try {
            co_return co_await attempt(request, body, abortScope);
        } catch (const ConnectionClosedByPeer&) {
            failure = std::current_exception();
            continue;
        } catch (...) {
            failure = std::current_exception();
        }
        break;
    }
    try {
        // Rethrown only to sort by type. An HttpRequestError passes unchanged, and other standard
        // exceptions are wrapped with their message and the URL, so callers have one type to catch
        // for failed requests.
        std::rethrow_exception(failure ? failure : clientDisposed());
    } catch (const HttpRequestError&) {
        throw;
    } catch (const std::exception& error) {
        throw HttpRequestError(QString::fromUtf8(error.what()), request.url);
    }
}

void Http2Client::close() {
    m_closed = true;
    // A second close() keeps the first Deferred, so all waiters share one shutdown.
    if (!m_closing) {
        m_closing = Deferred<void>::create();
        startUnawaited(QStringLiteral("http2 client: close all"), closeAll(m_closing));
    }
}

QCoro::Task<void> Http2Client::whenClosed() {
    // Returns at once when close() was never called, as there is no shutdown to wait for.
    if (!m_closing) {
        co_return;
    }
    // The local copy keeps the Deferred alive if the client is destroyed during the wait.
    const std::shared_ptr<Deferred<void>> closing = m_closing;
    co_await closing->wait();
}

QCoro::Task<StreamedResponse> Http2Client::attempt(const PreparedRequest& request,
                                                   std::optional<QByteArray>& body,
                                                   std::optional<QPointer<QObject>> scope) {
    const AliveGuard alive(this);
    // Asked again because close() may have run between the two rounds of send(). poolFor() would
    // then create a new pool that closeAll(), having already taken the others, would not shut
    // down.
    if (m_closed) {
        throw HttpRequestError(QStringLiteral("HTTP request failed. Client is already closed."),
                               request.url);
    }
    // May wait for a free slot or a whole dial, so both the client and the abort scope can be gone
    // when it returns.
    const std::shared_ptr<PoolLease> lease = co_await poolFor(request.url).acquire();
    if (!alive) {
        std::rethrow_exception(clientDisposed());
    }
    // Checked here, not after the stream is made: an abort is no fault of the connection.
    if (scope && scope->isNull()) {
        lease->release();
        throw HttpRequestError(QStringLiteral("Request aborted before it was sent"), request.url);
    }
    if (!body) {
        body = request.body;
    }
    try {
        // Awaited here rather than passed on as a task, so that an exception from the coroutine
        // lands in the catch below.
        co_return co_await sendOverHttp2(lease, request, *body, scope);
    } catch (...) {
        // Whatever failed while starting the request retires the connection.
        lease->markFailed();
        lease->release();
        throw;
    }
}

QCoro::Task<StreamedResponse> Http2Client::sendOverHttp2(std::shared_ptr<PoolLease> lease,
                                                         const PreparedRequest& request,
                                                         const QByteArray& body,
                                                         std::optional<QPointer<QObject>> scope) {
    Http2Connection* connection = lease->connection();
    // The connection may have closed, or reached the peer's stream limit, since it was leased.
    // Nothing has been sent at this point, so trying again cannot make the server handle the
    // request twice.
    if (connection == nullptr || !connection->isOpen()) {
        throw ConnectionClosedByPeer();
    }
    const QUrl& url = request.url;
    // The path stays percent-encoded, and an empty one becomes "/", so a bare host with the query
    // a=1 asks for "/?a=1". The fragment is left out, as it is not part of a request.
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty()) {
        path = "/";
    }
    if (url.hasQuery()) {
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    // HTTP/2 wants the pseudo-headers ahead of all regular fields, so the request's own headers
    // are appended after these four.
    Http2HeaderList headers = {
        {":method", request.method},
        {":scheme", "https"},
        {":authority", authorityOf(url).toLatin1()},
        {":path", path},
    };
    // HTTP/2 does not allow fields that describe a single HTTP/1.1 connection, and ":authority"
    // takes the place of "host". They are dropped silently, so requests written with HTTP/1.1 in
    // mind still work.
    static const std::array<QByteArray, 6> kConnectionHeaders = {
        "connection", "keep-alive", "proxy-connection", "transfer-encoding", "upgrade", "host"};
    for (const auto& [name, value] : request.headers) {
        // HTTP/2 field names must be lower case. The lowered name also makes the lookup ignore
        // case, so "Keep-Alive" is dropped too.
        const QByteArray lowerName = name.toLower();
        if (std::find(kConnectionHeaders.begin(), kConnectionHeaders.end(), lowerName) !=
            kConnectionHeaders.end()) {
            continue;
        }
        if (!isAscii(name) || !isAscii(value)) {
            throw HttpStateError(
                QStringLiteral("Header \"%1\" is not ASCII.").arg(QString::fromUtf8(name)));
        }
        headers.append({lowerName, value});
    }

    const std::shared_ptr<Http2Stream> stream = connection->request(headers, body);
    // Started before the first wait, so the slot is given back even if the stream closes before a
    // status arrives.
    startUnawaited(QStringLiteral("http2 client: release when closed"),
                   releaseWhenClosed(stream->closed(), lease));
    // attempt() found the scope alive and nothing has suspended since, so data() is not null here.
    if (scope) {
        // The handler stays connected for as long as the scope lives. Strong pointers would keep
        // the stream and lease of every past request until then; with weak ones it does nothing
        // once they are gone.
        const std::weak_ptr<Http2Stream> weakStream = stream;
        const std::weak_ptr<PoolLease> weakLease = lease;
        connect(scope->data(), &QObject::destroyed, [weakStream, weakLease] {
            if (const auto abandoned = weakStream.lock()) {
                abandoned->terminate();
            }
            if (const auto held = weakLease.lock()) {
                held->release();
            }
        });
    }

    std::map<QString, QString> responseHeaders;
    std::optional<int> status;
    std::deque<QByteArray> early;
    while (!status) {
        const std::optional<Http2Message> message = co_await stream->next();
        if (!message) {
            throw HttpRequestError(
                QStringLiteral("Stream closed before a response status was received"), url);
        }
        // Data ahead of the status is kept in order and handed to the body, which returns it
        // before reading on.
        if (!message->headers) {
            early.push_back(message->data);
            continue;
        }
        for (const auto& [rawName, rawValue] : *message->headers) {
            const QString name = QString::fromLatin1(rawName);
            const QString value = QString::fromLatin1(rawValue);
            if (name != QLatin1String(":status")) {
                addHeader(responseHeaders, name, value);
                continue;
            }
            // The first final status wins; a further ":status" in the same block is ignored, while
            // the block's other fields are still collected.
            if (status) {
                continue;
            }
            const std::optional<int> code = strictInteger(value);
            if (!code) {
                // The stream is still open here, so it is reset before the error goes out. A value
                // such as "2xx" or "-1" ends up here.
                stream->terminate();
                throw HttpRequestError(
                    QStringLiteral("Invalid HTTP/2 \":status\" value \"%1\"").arg(value), url);
            }
            // Informational answers (1xx) come before the real one and are skipped.
            if (*code >= 200) {
                status = code;
            }
        }
    }

    StreamedResponse response;
    response.statusCode = *status;
    response.headers = responseHeaders;
    if (const auto length = response.header(QStringLiteral("content-length"))) {
        bool ok = false;
        const qint64 value = length->toLongLong(&ok);
        // A length that does not parse, such as "12a", leaves contentLength as it was and does not
        // fail the response.
        if (ok) {
            response.contentLength = value;
        }
    }
    // HTTP/2 carries no reason phrase, so it is derived from the code.
    response.reasonPhrase = http_reason_phrase::of(*status);
    response.request = request;
    response.body =
        std::make_unique<Http2ResponseBody>(stream, std::move(lease), url, std::move(early));
    co_return response;
}

// Finds or creates the pool for a host and port. Pools live on the heap, so the reference stays
// good when the map grows and when closeAll() moves the pointer to m_closingPools.
ClientPool& Http2Client::poolFor(const QUrl& url) {
    const QString host = url.host();
    const int port = url.port(443);
    const QString key = host + QLatin1Char(':') + QString::number(port);
    std::unique_ptr<ClientPool>& pool = m_pools[key];
    if (!pool) {
        // The pool calls this later, possibly when the client is gone, hence the guarded pointer
        // and the copies of host and port.
        const QPointer<Http2Client> self(this);
        pool = std::make_unique<ClientPool>(
            [self, host, port]() -> QCoro::Task<std::unique_ptr<Http2Connection>> {
                if (!self) {
                    std::rethrow_exception(clientDisposed());
                }
                return self->dial(host, port);
            });
    }
    return *pool;
}

// Runs dials one after another. If A is dialing while B and C wait, the end of A wakes B with
// m_dialing still true, so a D arriving then queues behind C instead of overtaking it.
QCoro::Task<std::unique_ptr<Http2Connection>> Http2Client::dial(QString host, int port) {
    const AliveGuard alive(this);
    if (m_dialing) {
        const auto turn = Deferred<void>::create();
        m_dialTurns.push_back(turn);
        co_await turn->wait();
        if (!alive) {
            std::rethrow_exception(clientDisposed());
        }
    }
    m_dialing = true;
    std::exception_ptr failure;
    std::unique_ptr<Http2Connection> connection;
    try {
        connection = co_await dialNow(host, port);
    } catch (...) {
        // Kept instead of thrown at once, because the turn must be passed on after a failure as
        // well, or all later dials would wait forever.
        failure = std::current_exception();
    }
    if (alive) {
        releaseDialTurn();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return connection;
}

void Http2Client::releaseDialTurn() {
    if (m_dialTurns.empty()) {
        m_dialing = false;
        return;
    }
    // Handed straight to the next dial, which starts without a gap.
    const std::shared_ptr<Deferred<void>> next = m_dialTurns.front();
    // Removed before it is resolved, since the woken dial may look at the queue itself.
    m_dialTurns.pop_front();
    next->resolve();
}

// Opens one connection in two steps, each with its own time limit: the TLS handshake, then the
// peer's first SETTINGS frame. Only after both may the pool use it, so the peer's stream limit, if
// it sent one, is known by then.
QCoro::Task<std::unique_ptr<Http2Connection>> Http2Client::dialNow(const QString& host, int port) {
    const AliveGuard alive(this);
    const QString authority = host + QLatin1Char(':') + QString::number(port);

    auto socket = std::make_unique<QSslSocket>();
    socket->setSslConfiguration(m_tls);
    const auto secured = Deferred<void>::create();
    QSslSocket* raw = socket.get();
    // Told before the handshake fails: the reasons the certificate was refused.
    const auto refusals = std::make_shared<QList<QSslError>>();
    // The errors are only recorded, not ignored, so Qt still refuses the connection and then
    // reports errorOccurred, where the stored list picks the message.
    connect(raw, &QSslSocket::sslErrors, raw,
            [refusals](const QList<QSslError>& errors) { *refusals = errors; });
    connect(raw, &QSslSocket::encrypted, raw, [secured] { secured->resolve(); });
    connect(raw, &QSslSocket::errorOccurred, raw,
            [secured, raw, refusals, authority](QAbstractSocket::SocketError) {
                if (refusals->isEmpty()) {
                    secured->fail(std::make_exception_ptr(HttpStateError(raw->errorString())));
                    return;
                }
                secured->fail(std::make_exception_ptr(tls_failure::refusal(authority, *refusals)));
            });
    connect(raw, &QSslSocket::disconnected, raw, [secured] {
        secured->fail(std::make_exception_ptr(
            HttpStateError(QStringLiteral("The connection closed during the TLS handshake."))));
    });
    socket->connectToHostEncrypted(host, static_cast<quint16>(port));
    try {
        co_await waitDialStep(secured, QStringLiteral("No TLS connection to %1 within %2 ms.")
                                           .arg(authority)
                                           .arg(kDialStepLimitMs));
    } catch (const TlsError& error) {
        // The handlers go before abort(), whose signals would otherwise still reach them.
        raw->disconnect(raw);
        socket->abort();
        // Every dial meets it again until the trust or the server changes: said once.
        if (alive && m_lastTlsRefusal != error.message()) {
            m_lastTlsRefusal = error.message();
            qCWarning(lcHttp2).noquote() << error.message();
        }
        throw;
    } catch (...) {
        raw->disconnect(raw);
        socket->abort();
        throw;
    }
    // The handshake handlers are done; from here on Http2Connection listens to the socket with its
    // own.
    raw->disconnect(raw);
    if (alive) {
        // Cleared on success, so the same refusal is logged again if it returns later.
        m_lastTlsRefusal.clear();
    }

    const QByteArray protocol = socket->sslConfiguration().nextNegotiatedProtocol();
    // The protocol is empty when the server did not take part in ALPN; the message then says
    // "null".
    if (protocol != "h2") {
        socket->abort();
        throw HttpStateError(
            QStringLiteral("Server did not negotiate HTTP/2 (got %1)")
                .arg(protocol.isEmpty() ? QStringLiteral("null") : QString::fromLatin1(protocol)));
    }

    // Ownership of the socket passes to the connection, so socket is empty from here on.
    auto connection = std::make_unique<Http2Connection>(socket.release());
    const auto settled = Deferred<void>::create();
    startUnawaited(QStringLiteral("http2 client: forward"),
                   forward(connection->peerSettings(), settled));
    try {
        co_await waitDialStep(settled, QStringLiteral("No SETTINGS frame from %1 within %2 ms.")
                                           .arg(authority)
                                           .arg(kDialStepLimitMs));
    } catch (...) {
        // Tells the peer and closes the socket before the connection object is destroyed by the
        // throw.
        connection->terminate();
        throw;
    }
    co_return connection;
}

QCoro::Task<void> Http2Client::waitDialStep(std::shared_ptr<Deferred<void>> outcome,
                                            const QString& timeoutMessage) {
    const AliveGuard alive(this);
    // Forgets the steps that are over, so the list does not grow with each dial.
    std::erase_if(m_dialSteps,
                  [](const std::weak_ptr<Deferred<void>>& step) { return step.expired(); });
    m_dialSteps.push_back(outcome);
    // Owned by this frame, so the timer is gone once the wait ends and cannot fail the outcome
    // afterwards.
    const std::unique_ptr<ClockTimer> limit = m_clock.createTimer();
    limit->setSingleShot(true);
    connect(limit.get(), &ClockTimer::timeout, limit.get(), [outcome, timeoutMessage] {
        outcome->fail(std::make_exception_ptr(HttpTimeoutError(timeoutMessage)));
    });
    limit->start(kDialStepLimitMs);
    co_await outcome->wait();
    if (!alive) {
        std::rethrow_exception(clientDisposed());
    }
}

QCoro::Task<void> Http2Client::closeAll(std::shared_ptr<Deferred<void>> result) {
    const AliveGuard alive(this);
    std::vector<QCoro::Task<void>> terminations;
    // The pools are taken out of m_pools first, so the loop walks a list that nothing else can
    // change while they shut down.
    for (auto& [key, pool] : std::exchange(m_pools, {})) {
        // Every pool starts to terminate before the first is awaited, so a slow one does not delay
        // the others.
        terminations.push_back(pool->terminate());
        // The pool must outlive its running terminate(), so it is parked in a member until all are
        // done. Moving the pointer does not move the pool.
        m_closingPools.push_back(std::move(pool));
    }
    for (QCoro::Task<void>& termination : terminations) {
        co_await termination;
    }
    if (alive) {
        m_closingPools.clear();
    }
    result->resolve();
}

}  // namespace varnek
