/*
 * Records crash events as envelope files and posts them one after another, oldest first.
 * Capturing, tagging and breadcrumbs run on the caller's thread and share the scope under a mutex;
 * sending is queued to the thread this object lives on. An envelope stays on disk until the
 * service has accepted or refused it, so a report that could not be sent is tried again at a later
 * sendPending().
 */
#include "platform/crash/envelope_crash_reporter.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include "clock/clock.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcCrash, "varnek.platform.crash")

enum class Delivery { Accepted, Refused, Retry };

// A refused envelope would be refused again; anything else may pass later.
Delivery judge(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer came, as with an unreachable host.
    if (!status.isValid()) {
        return Delivery::Retry;
    }
    const int code = status.toInt();
    if (code >= 200 && code < 300) {
        return Delivery::Accepted;
    }
    // 408 and 429 are passing states, so they are tried again like a 503; a 400 is final.
    if (code >= 400 && code < 500 && code != 408 && code != 429) {
        return Delivery::Refused;
    }
    return Delivery::Retry;
}

}  // namespace

// The outbox reads its folder from m_options, so m_options has to be declared before it in the
// class.
EnvelopeCrashReporter::EnvelopeCrashReporter(Clock& clock, EnvelopeCrashReporterOptions options,
                                             QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_options(std::move(options)),
      m_outbox(m_options.outboxFolder),
      m_network(new QNetworkAccessManager(this)),
      m_sendDeadline(clock.createTimer()) {
    m_sendDeadline->setSingleShot(true);
    m_scope.release = m_options.release;
    m_scope.environment = m_options.environment;
    // Reports left by an earlier run go out first.
    sendPending();
}

EnvelopeCrashReporter::~EnvelopeCrashReporter() = default;

void EnvelopeCrashReporter::setTag(const QString& key, const QString& value) {
    const std::lock_guard lock(m_scopeMutex);
    m_scope.tags[key] = value;
}

void EnvelopeCrashReporter::addBreadcrumb(const QString& category, QtMsgType type,
                                          const QString& message) {
    const qint64 now = m_clock.nowMs();
    const std::lock_guard lock(m_scopeMutex);
    m_scope.breadcrumbs.push_back(CrashBreadcrumb{.timestampMs = now,
                                                  .category = category,
                                                  .level = crash_envelope::levelOf(type),
                                                  .message = message});
    const auto excess =
        static_cast<std::ptrdiff_t>(m_scope.breadcrumbs.size()) - m_options.maxBreadcrumbs;
    // The difference is signed: below the limit it is negative and nothing goes, while 101 entries
    // with a limit of 100 lose the first.
    if (excess > 0) {
        m_scope.breadcrumbs.erase(m_scope.breadcrumbs.begin(),
                                  m_scope.breadcrumbs.begin() + excess);
    }
}

void EnvelopeCrashReporter::capture(CrashEvent event) {
    // Without consent nothing is even written to disk.
    if (!m_options.consent()) {
        return;
    }
    const qint64 now = m_clock.nowMs();
    const QString eventId = QUuid::createUuid().toString(QUuid::Id128);
    QByteArray envelope;
    {
        const std::lock_guard lock(m_scopeMutex);
        envelope = crash_envelope::build(event, m_scope, eventId, now, m_options.endpoint.dsn);
    }
    // Stored before any sending, so the report outlasts the process if that ends before the queued
    // send runs.
    if (const auto error = m_outbox.store(envelope, now, eventId)) {
        qCWarning(lcCrash) << "crash report store failed:" << *error;
        return;
    }
    sendPending();
}

void EnvelopeCrashReporter::sendPending() {
    // Callers may be on any thread; the network lives on ours.
    QMetaObject::invokeMethod(this, &EnvelopeCrashReporter::sendNext, Qt::QueuedConnection);
}

void EnvelopeCrashReporter::sendNext() {
    // One request at a time. m_sending needs no lock because it is touched only on this object's
    // thread. Consent is asked again since it may have changed after the capture.
    if (m_sending || !m_options.consent()) {
        return;
    }
    const QStringList waiting = m_outbox.pending();
    if (waiting.isEmpty()) {
        return;
    }
    const QString path = waiting.front();
    const std::optional<QByteArray> envelope = m_outbox.read(path);
    if (!envelope) {
        // An unreadable file would block the queue, so it is dropped; if it cannot be removed,
        // going on would meet the same path without end.
        if (m_outbox.remove(path)) {
            sendNext();
        }
        return;
    }
    QNetworkRequest request(m_options.endpoint.url);
    // A redirect is not followed, so the auth header goes to the configured endpoint only; a 3xx
    // answer counts as Retry.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-sentry-envelope"));
    request.setRawHeader(QByteArrayLiteral("X-Sentry-Auth"), m_options.endpoint.auth);
    QNetworkReply* reply = m_network->post(request, *envelope);
    m_sending = true;

    // The reply is the receiver, so this connection goes when the reply is deleted and a later
    // deadline cannot reach an old one. An abort also ends in finished.
    connect(m_sendDeadline.get(), &ClockTimer::timeout, reply, &QNetworkReply::abort);
    m_sendDeadline->start(kSendTimeoutMs);

    connect(reply, &QNetworkReply::finished, this, [this, reply, path] {
        reply->deleteLater();
        m_sendDeadline->stop();
        // Must be cleared before sendNext(), which would otherwise return at once.
        m_sending = false;
        const Delivery delivery = judge(*reply);
        if (delivery == Delivery::Retry) {
            // A warning, not a critical message: CrashHooks would turn the latter into a new
            // event, and each failed send would queue another.
            qCWarning(lcCrash) << "crash report send failed:" << reply->errorString();
            return;
        }
        if (delivery == Delivery::Refused) {
            qCWarning(lcCrash) << "crash report refused:" << reply->errorString();
        }
        // Accepted and refused envelopes both go. The next one is sent only after a successful
        // removal, or the same envelope would be posted over and over.
        if (m_outbox.remove(path)) {
            sendNext();
        }
    });
}

}  // namespace varnek
