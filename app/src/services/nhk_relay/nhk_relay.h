#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <memory>

#include <qcoro/qcorotask.h>

#include "net/bounded_http_server.h"

namespace varnek {

class CatalogFeed;
class Clock;

// Hands the feed's live television stream to a media player, which wants a URL: a small HTTP
// server on 127.0.0.1 serving the transport stream at one unguessable path, to one client at
// a time. The path is the only secret besides the loopback address: it lives in memory only,
// changes with every relay and is never logged.
class NhkRelay : public QObject {
    Q_OBJECT
public:
    // A reader that takes longer than this to accept one block is dropped.
    static constexpr qint64 kFlushLimitMs = 4'000;

    // Starts a relay of feed's live stream; the relay owns the feed from here. Throws
    // std::runtime_error when it cannot listen, after disposing the feed.
    static std::unique_ptr<NhkRelay> open(Clock& clock, std::unique_ptr<CatalogFeed> feed);
    ~NhkRelay() override;

    // http://127.0.0.1:<port>/<32 base64url characters>.ts
    QUrl uri() const;
    // Disposes the feed (a running stream ends, and its client's answer with it), then closes
    // the server, dropping its connections. Acts once.
    void dispose();
    // True once the feed's stream ended or failed by itself (not by the client or dispose).
    // Set before the client's answer ends, so whatever the player then reports about the cut
    // stream can be read as that end.
    bool feedEnded() const { return m_feedEnded; }

private:
    NhkRelay(Clock& clock, std::shared_ptr<CatalogFeed> feed, QByteArray path);
    void serve(std::shared_ptr<HttpServerRequest> request);
    QCoro::Task<void> stream(std::shared_ptr<HttpServerRequest> request);

    Clock& m_clock;
    // Shared with a running stream, which must drop its subscription before the feed goes.
    std::shared_ptr<CatalogFeed> m_feed;
    BoundedHttpServer m_server;
    QByteArray m_path;
    bool m_busy = false;
    bool m_disposed = false;
    bool m_feedEnded = false;
};

}  // namespace varnek
