#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>
#include <vector>

namespace varnek::testing {

// Serves an MPEG-TS stream over HTTP on 127.0.0.1 as live television comes: each packet no
// sooner than its programme clock reference says, with no length, the connection closed at the
// end. It may stop sending for a while at a point of the stream and then go on at the same
// pace, so what it held back is never made up, as after a stall of a live source. Serves the
// first connection only.
//
// The first second goes out at once, what a player needs to start; the rest only from start()
// on. A player slow to start would otherwise find all that came meanwhile in hand, and a gap
// shorter than that would never reach its picture.
class PacedStreamServer {
public:
    struct Gap {
        std::chrono::milliseconds at;  // on the stream's clock
        std::chrono::milliseconds length;
    };

    explicit PacedStreamServer(QByteArray stream, std::optional<Gap> gap = std::nullopt);

    QUrl url() const;
    // Sends the rest of the stream at its pace from now on.
    void start();
    // Sending has gone on after the gap.
    bool pastGap() const;

private:
    void accept();
    void send();
    // When each packet is due, in ms from the start of sending, gap included.
    std::vector<qint64> schedule() const;

    QByteArray m_stream;
    std::optional<Gap> m_gap;
    std::vector<qint64> m_due;
    std::size_t m_sent = 0;
    // Sent at once.
    static constexpr qint64 kHeadMs = 1'000;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QElapsedTimer m_sending;
    QTimer m_pace;
};

}  // namespace varnek::testing
