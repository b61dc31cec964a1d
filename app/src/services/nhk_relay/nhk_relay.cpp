#include "services/nhk_relay/nhk_relay.h"

#include <QHostAddress>
#include <QRandomGenerator>

#include <array>
#include <stdexcept>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "services/feed/catalog_feed.h"

namespace varnek {

namespace {

constexpr int kPathSecretBytes = 24;

const QList<QPair<QByteArray, QByteArray>> kStreamHeaders = {
    {"content-type", "video/mp2t"},
    {"cache-control", "no-store, no-transform"},
};

// "/" + 32 base64url characters of secure random bytes + ".ts".
QByteArray unguessablePath() {
    std::array<quint32, kPathSecretBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray secret(reinterpret_cast<const char*>(words.data()), kPathSecretBytes);
    return '/' + secret.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
           ".ts";
}

QCoro::Task<void> answerAndClose(std::shared_ptr<HttpServerRequest> request, int status,
                                 QList<QPair<QByteArray, QByteArray>> headers) {
    co_await request->respond(status, std::move(headers));
    co_await request->close();
}

// A HEAD has the GET's headers: no length, since the stream has none.
QCoro::Task<void> answerHead(std::shared_ptr<HttpServerRequest> request) {
    request->startStream(200, kStreamHeaders);
    co_await request->close();
}

}  // namespace

std::unique_ptr<NhkRelay> NhkRelay::open(Clock& clock, std::unique_ptr<CatalogFeed> feed) {
    std::shared_ptr<CatalogFeed> owned(std::move(feed));
    std::unique_ptr<NhkRelay> relay(new NhkRelay(clock, owned, unguessablePath()));
    if (!relay->m_server.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        const QString reason = relay->m_server.listenErrorText();
        relay->dispose();
        throw std::runtime_error("The live relay cannot listen: " + reason.toStdString());
    }
    return relay;
}

NhkRelay::NhkRelay(Clock& clock, std::shared_ptr<CatalogFeed> feed, QByteArray path)
    : m_clock(clock),
      m_feed(std::move(feed)),
      m_server(clock,
               [this](std::shared_ptr<HttpServerRequest> request) { serve(std::move(request)); }),
      m_path(std::move(path)) {}

NhkRelay::~NhkRelay() {
    dispose();
}

QUrl NhkRelay::uri() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.port());
    url.setPath(QString::fromLatin1(m_path));
    return url;
}

void NhkRelay::dispose() {
    if (std::exchange(m_disposed, true)) {
        return;
    }
    m_feed->dispose();
    m_server.closeNow();
}

void NhkRelay::serve(std::shared_ptr<HttpServerRequest> request) {
    // The target as sent: a query, even an empty "?", or another letter case makes it differ.
    const QByteArray& method = request->method();
    if (m_disposed || request->target() != m_path || (method != "GET" && method != "HEAD")) {
        startUnawaited(QStringLiteral("live relay: not found"),
                       answerAndClose(std::move(request), 404, {}));
        return;
    }
    if (method == "HEAD") {
        startUnawaited(QStringLiteral("live relay: head"), answerHead(std::move(request)));
        return;
    }
    if (m_busy) {
        startUnawaited(QStringLiteral("live relay: busy"),
                       answerAndClose(std::move(request), 503, kStreamHeaders));
        return;
    }
    // Set before anything is awaited: a second request on this loop sees it.
    m_busy = true;
    startUnawaited(QStringLiteral("live relay stream"), stream(std::move(request)));
}

QCoro::Task<void> NhkRelay::stream(std::shared_ptr<HttpServerRequest> request) {
    const AliveGuard alive(this);
    // Held here so that the subscription below is dropped before the feed can go.
    const std::shared_ptr<CatalogFeed> feed = m_feed;
    bool started = false;
    bool clientLeft = false;
    {
        // One block in flight: the next is asked for only once the last has left.
        QCoro::AsyncGenerator<QByteArray> media = feed->liveMedia();
        try {
            for (auto block = co_await media.begin(); block != media.end(); co_await ++block) {
                if (!started) {
                    started = request->startStream(200, kStreamHeaders);
                    if (!started) {
                        clientLeft = true;
                        break;
                    }
                }
                if (!co_await request->writeAndFlush(*block, kFlushLimitMs)) {
                    clientLeft = true;
                    break;
                }
            }
        } catch (const std::exception&) {
            // The feed's failure reaches the client only as the 502 or the stream's end.
        }
    }
    if (alive) {
        m_busy = false;
        m_feedEnded = m_feedEnded || (!clientLeft && !m_disposed);
    }
    if (!started) {
        co_await request->respond(502, kStreamHeaders);
    }
    co_await request->close();
}

}  // namespace varnek
