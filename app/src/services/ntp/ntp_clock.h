#pragma once

#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace varnek {

class Clock;

// Offset of the makers' service clock from ours, whole milliseconds:
// server - (send + round trip / 2), from wall-clock stamps.
qint64 computeClockOffset(qint64 receiveMs, qint64 sendMs, qint64 serverMs);

// How far this computer's clock is off from the makers' service, measured by
// one small HTTPS exchange (GET /v1/time) in the manner of a simple network
// time request. For display only; nothing else reads the offset.
class NtpClock : public QObject {
    Q_OBJECT
public:
    static constexpr auto kUnavailableError = "网关时间不可用";
    static constexpr qint64 kExchangeTimeoutMs = 4'000;
    static constexpr qint64 kRetryGapMs = 15'000;
    static constexpr qint64 kResyncIntervalMs = 30 * 60'000;
    static constexpr qint64 kMaxRoundTripMs = 3'000;
    static constexpr qint64 kMaxAbsOffsetMs = 600'000;

    // serviceBase: the makers' service origin; only its host and port count.
    // tls: the TLS settings of the exchange (which authorities are trusted).
    NtpClock(Clock& clock, const QUrl& serviceBase,
             QSslConfiguration tls = QSslConfiguration::defaultConfiguration(),
             QObject* parent = nullptr);
    ~NtpClock() override;

    // The process's instance on the system clock, reaching the makers' service
    // of ServiceEndpoints::current() with its trust.
    static NtpClock& instance();

    // Synchronises when never synced or the last success is 30 min old, unless
    // an attempt began less than 15 s ago; joins an exchange already running.
    // Never fails and never waits longer than 4 s.
    QCoro::Task<void> ensureSynced();
    // One exchange now (or the one already running). Never fails.
    QCoro::Task<void> syncNow();

    QUrl endpoint() const { return m_endpoint; }
    bool synced() const { return m_synced; }
    qint64 offsetMs() const { return m_offsetMs; }
    // Wall-clock receive time of the last successful exchange.
    std::optional<qint64> lastSuccessMs() const { return m_lastSuccessMs; }
    // Host of the endpoint of the last successful exchange.
    std::optional<QString> host() const { return m_host; }
    std::optional<QString> error() const { return m_error; }

Q_SIGNALS:
    // An exchange has ended and the state above is up to date.
    void exchangeFinished();

private:
    struct Exchange;

    void startExchange();
    // Completes when the running exchange ends, or after patienceMs when given.
    QCoro::Task<void> waitForExchange(std::optional<qint64> patienceMs);
    void readBody();
    void finishBody();
    void fail(const QString& reason);
    void succeed(qint64 serverMs);
    void endExchange();

    Clock& m_clock;
    const QUrl m_endpoint;
    const QSslConfiguration m_tls;
    // One client for the clock's life. Its connection is kept between exchanges, so a sample's
    // round trip is the request's own and not a new TLS handshake's; and its HTTP thread is made
    // once, at the first exchange: a thread started later, when the process may have run out of
    // descriptors, cannot make its event loop, and that ends the process.
    QNetworkAccessManager* m_network;
    // The retry gap and the resync interval run on monotonic time, so a jump
    // of the wall clock can neither stall nor hurry synchronisation.
    std::optional<qint64> m_lastAttemptMonotonicMs;
    std::optional<qint64> m_lastSuccessMonotonicMs;
    qint64 m_offsetMs = 0;
    bool m_synced = false;
    std::optional<qint64> m_lastSuccessMs;
    std::optional<QString> m_host;
    std::optional<QString> m_error;
    std::unique_ptr<Exchange> m_exchange;
};

}  // namespace varnek
