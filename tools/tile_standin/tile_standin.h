#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <map>
#include <optional>
#include <vector>

class QSslSocket;

namespace varnek::tile_standin {

// How the stand-in answers a tile request.
struct TileAnswer {
    enum class Body {
        Tile,      // the generated tile image
        Html,      // an HTML error page
        Oversize,  // oversizeBytes of PNG-looking bytes
        Empty,
    };

    int status = 200;
    Body body = Body::Tile;
    qint64 oversizeBytes = 393'217;
    // Sends Content-Length; otherwise the body goes out in chunks.
    bool declareLength = true;
    // Extra response headers such as Cache-Control, Age or Expires.
    QList<QPair<QByteArray, QByteArray>> headers{};
    // Validators: sent with every 200, and a request whose If-None-Match or
    // If-Modified-Since matches one of them is answered 304 without a body.
    std::optional<QByteArray> etag{};
    std::optional<QByteArray> lastModified{};
    // Held requests wait until release(); delayed ones for delayMs of real time.
    bool hold = false;
    int delayMs = 0;
};

// One request as received.
struct ReceivedRequest {
    QByteArray target;
    // Header lines in the order sent, names as written.
    QList<QPair<QByteArray, QByteArray>> headers{};

    std::optional<QByteArray> header(const QByteArray& name) const;
};

// A throw-away certificate for 127.0.0.1 and localhost; it is its own authority.
struct TileStandinIdentity {
    QSslCertificate certificate;
    QSslKey key;

    static TileStandinIdentity throwaway();
};

// A local HTTPS tile server on 127.0.0.1. Every path that names a tile the way
// the street, satellite, nowcast and radar services do is answered with a
// generated 256 x 256 tile: #2B3A4A with a 1 px #6C7A89 edge and its z/x/y; a
// street tile also shows the line of true latitude 39.9 N at the place the
// GCJ-02 offset moves it to, as the real street service draws it. A weather
// frame whose path names its time shows that time's cloud or rain instead.
class TileStandin : public QTcpServer {
    Q_OBJECT
public:
    // port 0 picks a free one.
    explicit TileStandin(TileStandinIdentity identity, quint16 port = 0, QObject* parent = nullptr);
    ~TileStandin() override;

    // host:port, as the tile hosts take it.
    QString authority() const;
    QUrl baseUrl() const;
    const QSslCertificate& certificate() const { return m_identity.certificate; }

    // The answer for every request, and for one target (path and query) only.
    void setAnswer(TileAnswer answer) { m_answer = std::move(answer); }
    void setAnswerFor(const QByteArray& target, TileAnswer answer);
    // The answer for every target that starts with prefix, such as all tiles of one frame;
    // an answer for the whole target comes first.
    void setAnswerForPrefix(const QByteArray& prefix, TileAnswer answer);

    // Answers the held requests.
    void release();
    // Closes the port and every connection; restart() listens on the same port again.
    void stop();
    bool restart();

    const std::vector<ReceivedRequest>& requests() const { return m_requests; }
    // Requests received and not answered yet, and the most there ever were at once.
    int concurrentRequests() const { return m_concurrent; }
    int peakConcurrentRequests() const { return m_peakConcurrent; }
    int heldRequests() const { return int(m_held.size()); }

    // The generated tile for a request target, or none when the target names no tile.
    static std::optional<QByteArray> tileFor(const QByteArray& target);

Q_SIGNALS:
    void requestReceived();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Held {
        QPointer<QSslSocket> socket;
        ReceivedRequest request;
        TileAnswer answer;
    };

    void readFrom(QSslSocket* socket);
    void answer(QSslSocket* socket, const ReceivedRequest& request, const TileAnswer& answer);
    const TileAnswer& answerFor(const QByteArray& target) const;

    TileStandinIdentity m_identity;
    quint16 m_port = 0;
    TileAnswer m_answer;
    std::map<QByteArray, TileAnswer> m_answersByTarget;
    std::vector<std::pair<QByteArray, TileAnswer>> m_answersByPrefix;
    std::map<QSslSocket*, QByteArray> m_buffers;
    std::vector<ReceivedRequest> m_requests;
    std::vector<Held> m_held;
    int m_concurrent = 0;
    int m_peakConcurrent = 0;
};

}  // namespace varnek::tile_standin
