/*
 * Measures how far the wall clock is off from a time service, with one HTTPS GET at a time.
 * startExchange sends the request and arms a deadline; readBody and finishBody collect and check
 * the answer; succeed or fail then writes the result, and both leave through endExchange. A set
 * m_exchange means an exchange is running, so the reply slots may use it without a check until one
 * of those calls has ended it. Callers wait in waitForExchange, woken by the exchangeFinished
 * signal.
 */
#include "services/ntp/ntp_clock.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstdlib>

#include <qcoro/qcorosignal.h>

#include "clock/clock.h"
#include "endpoints/service_endpoints.h"
#include "services/ntp/ntp_time_answer.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcNtp, "varnek.core.ntp")

QUrl timeEndpoint(QUrl base) {
    // Works on its own copy of the base: one given as plain http on port 8080 with a path still
    // ends as https on port 8080 at /v1/time.
    base.setScheme(QStringLiteral("https"));
    base.setPath(QStringLiteral("/v1/time"));
    base.setQuery(QString());
    base.setFragment(QString());
    return base;
}

}  // namespace

// Takes the server's stamp as made halfway through the round trip. Sent at 1000, received at 1200,
// server says 1500: 1500 - 1000 - 100 = 400, so our clock is 400 ms behind.
qint64 computeClockOffset(qint64 receiveMs, qint64 sendMs, qint64 serverMs) {
    // Integer division truncates toward zero, as the half round trip must.
    return serverMs - sendMs - (receiveMs - sendMs) / 2;
}

// State of the one running exchange. The reply is a plain pointer that endExchange releases by
// hand, while the deadline goes with the struct.
struct NtpClock::Exchange {
    // Deletes on the next turn of the event loop: an exchange may end inside a
    // signal of its own deadline.
    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };

    QNetworkReply* reply = nullptr;
    std::unique_ptr<ClockTimer, DeleteLater> deadline;
    QByteArray body;
    qint64 sendMs = 0;
};

NtpClock::NtpClock(Clock& clock, const QUrl& serviceBase, QSslConfiguration tls, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_endpoint(timeEndpoint(serviceBase)),
      m_tls(std::move(tls)),
      m_network(new QNetworkAccessManager(this)) {}

NtpClock::~NtpClock() {
    if (m_exchange) {
        // Both sources are cut off first, so neither can call a slot of the half-destroyed clock.
        // The reply itself goes with the network manager, a child of this object.
        m_exchange->reply->disconnect(this);
        m_exchange->deadline->disconnect(this);
        m_exchange.reset();
        // Waiters are woken through objects of their own, which outlive this one.
        Q_EMIT exchangeFinished();
    }
}

NtpClock& NtpClock::instance() {
    // Never destroyed, so no exchange is torn down behind the event loop's back at exit.
    static NtpClock* const clock =
        new NtpClock(Clock::system(), ServiceEndpoints::current().serviceBase,
                     ServiceEndpoints::current().tlsConfiguration());
    return *clock;
}

QCoro::Task<void> NtpClock::ensureSynced() {
    const qint64 now = m_clock.monotonicMs();
    // A failure clears m_synced, so the next call is due at once and only the retry gap holds it
    // back.
    const bool due = !m_synced || !m_lastSuccessMonotonicMs ||
                     now - *m_lastSuccessMonotonicMs >= kResyncIntervalMs;
    if (!due) {
        co_return;
    }
    // The gap counts from the start of the last attempt: after one begun at 100000 ms, a call at
    // 110000 returns at once and one at 115000 starts anew.
    const bool mayStart =
        m_exchange || !m_lastAttemptMonotonicMs || now - *m_lastAttemptMonotonicMs >= kRetryGapMs;
    if (!mayStart) {
        co_return;
    }
    if (!m_exchange) {
        startExchange();
    }
    co_await waitForExchange(kExchangeTimeoutMs);
}

QCoro::Task<void> NtpClock::syncNow() {
    if (!m_exchange) {
        startExchange();
    }
    co_await waitForExchange(std::nullopt);
}

QCoro::Task<void> NtpClock::waitForExchange(std::optional<qint64> patienceMs) {
    const std::unique_ptr<ClockTimer> wake = m_clock.createTimer();
    wake->setSingleShot(true);
    // The signal is not remembered, so an exchange must be running before a caller waits without a
    // limit. Time-out and end of exchange both arrive as the timer's timeout, and nothing of the
    // clock is touched after the wait.
    connect(this, &NtpClock::exchangeFinished, wake.get(), &ClockTimer::timeout);
    if (patienceMs) {
        wake->start(*patienceMs);
    }
    co_await qCoro(wake.get(), &ClockTimer::timeout);
}

void NtpClock::startExchange() {
    m_lastAttemptMonotonicMs = m_clock.monotonicMs();
    auto exchange = std::make_unique<Exchange>();

    QNetworkRequest request(m_endpoint);
    request.setSslConfiguration(m_tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Stamped right before the request goes out, as any work in between would count as round trip.
    exchange->sendMs = m_clock.nowMs();
    exchange->reply = m_network->get(request);

    exchange->deadline.reset(m_clock.createTimer().release());
    exchange->deadline->setSingleShot(true);
    connect(exchange->deadline.get(), &ClockTimer::timeout, this,
            [this] { fail(QStringLiteral("no answer within %1 ms").arg(kExchangeTimeoutMs)); });
    exchange->deadline->start(kExchangeTimeoutMs);

    connect(exchange->reply, &QNetworkReply::readyRead, this, &NtpClock::readBody);
    connect(exchange->reply, &QNetworkReply::finished, this, &NtpClock::finishBody);
    // The slots connected above read m_exchange, so it has to be in place before control returns
    // to the event loop.
    m_exchange = std::move(exchange);
}

void NtpClock::readBody() {
    QNetworkReply* reply = m_exchange->reply;
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        fail(QStringLiteral("时钟接口不可用"));
        return;
    }
    // Counts the waiting bytes before taking them: with 1000 held and 30 more waiting, the sum of
    // 1030 ends the exchange unread.
    if (m_exchange->body.size() + reply->bytesAvailable() > ntp_time_answer::kMaxBodyBytes) {
        fail(QStringLiteral("时钟响应过大"));
        return;
    }
    m_exchange->body += reply->readAll();
}

void NtpClock::finishBody() {
    QNetworkReply* reply = m_exchange->reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer came at all, and the network error's text tells more than a
    // fixed message.
    if (!status.isValid()) {
        fail(reply->errorString());
        return;
    }
    if (status.toInt() != 200) {
        fail(QStringLiteral("时钟接口不可用"));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->errorString());
        return;
    }
    readBody();
    // The last readBody may itself have failed and ended the exchange.
    if (!m_exchange) {
        return;
    }
    const std::optional<qint64> serverMs = ntp_time_answer::serverMillis(m_exchange->body);
    if (!serverMs) {
        fail(QStringLiteral("无效的网关时间"));
        return;
    }
    succeed(*serverMs);
}

void NtpClock::succeed(qint64 serverMs) {
    const qint64 receiveMs = m_clock.nowMs();
    const qint64 roundTripMs = receiveMs - m_exchange->sendMs;
    const qint64 offsetMs = computeClockOffset(receiveMs, m_exchange->sendMs, serverMs);
    // A negative round trip means the wall clock was set back between the two stamps. A round trip
    // of exactly 3000 ms still passes.
    if (roundTripMs < 0 || roundTripMs > kMaxRoundTripMs || std::abs(offsetMs) > kMaxAbsOffsetMs) {
        fail(QStringLiteral("时钟样本异常"));
        return;
    }
    m_offsetMs = offsetMs;
    m_synced = true;
    m_lastSuccessMs = receiveMs;
    m_lastSuccessMonotonicMs = m_clock.monotonicMs();
    m_host = m_endpoint.host();
    m_error.reset();
    endExchange();
}

void NtpClock::fail(const QString& reason) {
    qCWarning(lcNtp) << "server time failed:" << reason;
    // The old offset is dropped, but the time and host of the last success stay readable.
    m_error = QString::fromUtf8(kUnavailableError);
    m_synced = false;
    m_offsetMs = 0;
    endExchange();
}

void NtpClock::endExchange() {
    // Taken out of the member first, so a listener of exchangeFinished finds no exchange running
    // and may start the next.
    const std::unique_ptr<Exchange> exchange = std::move(m_exchange);
    exchange->reply->disconnect(this);
    exchange->deadline->disconnect(this);
    exchange->deadline->stop();
    // Deleting the reply cancels a body still arriving. Not now: we may be
    // inside one of the reply's signals, and abort() there races its own errors.
    exchange->reply->deleteLater();
    Q_EMIT exchangeFinished();
}

}  // namespace varnek
