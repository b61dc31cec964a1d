#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "async/deferred.h"
#include "net/http2_stream.h"

class QSslSocket;
struct nghttp2_session;

namespace varnek {

// One HTTP/2 client session (nghttp2) over a TLS socket that has already
// negotiated "h2". Owns the socket. The peer's limits are read from the
// SETTINGS frames themselves: the library answers a default until the peer
// has spoken, which would overstate what the peer allows.
class Http2Connection : public QObject {
    Q_OBJECT
public:
    explicit Http2Connection(QSslSocket* socket, QObject* parent = nullptr);
    ~Http2Connection() override;

    // Settles on the peer's first SETTINGS frame, or fails when the socket
    // ends before it.
    std::shared_ptr<Deferred<void>> peerSettings() const { return m_peerSettings; }
    // Settles once the socket has closed, by either side.
    std::shared_ptr<Deferred<void>> done() const { return m_done; }

    // None until the peer announces SETTINGS_MAX_CONCURRENT_STREAMS.
    std::optional<std::uint32_t> peerMaxConcurrentStreams() const { return m_peerMaxStreams; }
    // False once finishing, terminated, told to go away or closed, and while
    // the peer's stream limit is reached.
    bool isOpen() const;
    int activeStreams() const { return static_cast<int>(m_streams.size()); }

    // Starts a request; end-of-stream goes with the headers when body is
    // empty, else with the body's last data frame. Throws HttpStateError when
    // the connection is finishing or no longer active.
    std::shared_ptr<Http2Stream> request(const Http2HeaderList& headers, QByteArray body);
    // Graceful: no new streams; the socket closes once the active ones end.
    void finish();
    // Immediate: every stream fails and the socket closes now.
    void terminate();

private:
    friend class Http2Stream;
    struct Callbacks;

    void readFromSocket();
    void flush();
    void onSocketEnded(const QString& reason);
    void failAll(const QString& reason);
    void consume(std::int32_t streamId, qsizetype bytes);
    void resetStream(std::int32_t streamId);

    QPointer<QSslSocket> m_socket;
    nghttp2_session* m_session = nullptr;
    std::map<std::int32_t, std::shared_ptr<Http2Stream>> m_streams;
    std::map<std::int32_t, Http2HeaderList> m_incomingHeaders;
    std::optional<std::uint32_t> m_peerMaxStreams;
    bool m_finishing = false;
    bool m_terminated = false;
    bool m_goingAway = false;
    bool m_socketEnded = false;
    bool m_inRecv = false;
    std::shared_ptr<Deferred<void>> m_peerSettings = Deferred<void>::create();
    std::shared_ptr<Deferred<void>> m_done = Deferred<void>::create();
};

}  // namespace varnek
