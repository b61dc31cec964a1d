#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWebSocketServer>

#include <functional>
#include <memory>
#include <optional>

#include "services/local_station/local_station_address.h"
#include "services/local_station/local_station_processor.h"
#include "services/local_station/local_station_server.h"

class QSslServer;
class QWebSocket;

namespace varnek {

class Clock;
class ClockTimer;
class BoundedHttpServer;
class HttpServerRequest;

// The phone station over HTTPS on the local network: a one-time page, its status, the root
// certificate and a WebSocket whose messages feed the one processor. Nothing listens until
// start; every start makes a new token, without which only a refusal is served.
class LanLocalStationServer final : public LocalStationServer {
    Q_OBJECT
public:
    static constexpr quint16 kFirstPort = 8787;
    static constexpr quint16 kLastPort = 8796;
    static constexpr int kTokenBytes = 6;
    static constexpr qint64 kNotifyDelayMs = 50;
    // What one WebSocket message may take in memory before Qt drops it.
    static constexpr qint64 kLargestFrameBytes = 1 << 20;

    // Where the server runs: the ports tried in order, the folder of its TLS identity and the
    // machine's secure random source and interfaces.
    struct Setup {
        QString identityFolder;
        quint16 firstPort = kFirstPort;
        quint16 lastPort = kLastPort;
        std::function<QByteArray(int count)> randomBytes = secureRandomBytes;
        std::function<QList<NetworkInterfaceAddresses>()> interfaces =
            local_station_address::machineInterfaces;
    };

    LanLocalStationServer(Clock& clock, Setup setup);
    ~LanLocalStationServer() override;

    QCoro::Task<void> start() override;
    void stop() override;
    void dispose() override;
    bool isRunning() const override { return m_http != nullptr; }
    std::optional<QString> error() const override { return m_error; }
    int clients() const override { return int(m_sockets.size()); }
    LocalStationSnapshot snapshot() const override { return m_processor.snapshot(); }
    QString url() const override { return m_url; }
    // The status answer: running, clients, station, shindo, pgaGal, samples, lastPacketAt.
    QByteArray statusJson() const;

    // count bytes of the system's cryptographic random source; throws when it has none.
    static QByteArray secureRandomBytes(int count);

Q_SIGNALS:
    void startSettled();

private:
    QCoro::Task<void> attemptStart();
    // Binds the first free port of the range; the failure's text when another error stops it.
    std::optional<QString> bind(const QByteArray& certificatePem, const QByteArray& keyPem);
    void serve(std::shared_ptr<HttpServerRequest> request);
    QCoro::Task<void> answer(std::shared_ptr<HttpServerRequest> request);
    bool isToken(QByteArrayView candidate) const;
    void adopt();
    void forget(QWebSocket* socket);
    void serverFailed(const QString& text);
    void scheduleNotify();
    // Closes every WebSocket and the server, telling no one.
    void closeAll();

    Clock& m_clock;
    Setup m_setup;
    LocalStationProcessor m_processor;
    std::unique_ptr<BoundedHttpServer> m_http;
    QWebSocketServer m_upgrades;
    QList<QWebSocket*> m_sockets;
    bool m_starting = false;
    QByteArray m_token;
    QString m_url;
    std::optional<QString> m_error;
    QByteArray m_certificateDer;
    std::unique_ptr<ClockTimer> m_notifyTimer;
};

}  // namespace varnek
