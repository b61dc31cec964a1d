#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

#include "platform/crash/crash_envelope.h"
#include "platform/crash/crash_outbox.h"
#include "platform/crash/crash_reporter.h"

class QNetworkAccessManager;

namespace varnek {

class Clock;
class ClockTimer;

struct EnvelopeCrashReporterOptions {
    CrashEndpoint endpoint;
    QString release;
    QString environment;
    int maxBreadcrumbs = 100;
    // Where envelopes wait until they are sent.
    QString outboxFolder;
    // Asked before anything is recorded and before anything is sent.
    std::function<bool()> consent;
};

// Our own client of the crash-reporting service: events become envelopes in
// the outbox and are posted one at a time to the DSN's endpoint. A report
// that cannot be delivered now waits for the next capture or the next start.
class EnvelopeCrashReporter final : public QObject, public CrashReporter {
    Q_OBJECT
public:
    static constexpr qint64 kSendTimeoutMs = 30'000;

    EnvelopeCrashReporter(Clock& clock, EnvelopeCrashReporterOptions options,
                          QObject* parent = nullptr);
    ~EnvelopeCrashReporter() override;

    void setTag(const QString& key, const QString& value) override;
    void addBreadcrumb(const QString& category, QtMsgType type, const QString& message) override;
    void capture(CrashEvent event) override;
    void sendPending() override;

private:
    void sendNext();

    Clock& m_clock;
    const EnvelopeCrashReporterOptions m_options;
    CrashOutbox m_outbox;
    QNetworkAccessManager* m_network;
    std::mutex m_scopeMutex;
    CrashScope m_scope;
    bool m_sending = false;
    // Aborts the report being sent when its answer is late.
    std::unique_ptr<ClockTimer> m_sendDeadline;
};

}  // namespace varnek
