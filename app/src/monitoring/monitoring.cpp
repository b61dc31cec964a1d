/*
 * Starts crash reporting from the resolved configuration and runs the given runner whether or not
 * reporting could start. The reporter is built first, the hooks are then attached to it, and the
 * runner comes last, so its exceptions can be captured. Consent is not stored in the reporter: it
 * calls back into the atomic flags here, so a change of opt-in needs no restart.
 */
#include "monitoring/monitoring.h"

#include <QDir>

#include "clock/clock.h"
#include "monitoring/monitoring_config.h"
#include "platform/crash/crash_hooks.h"
#include "platform/crash/envelope_crash_reporter.h"

namespace varnek {

Monitoring::Monitoring(Clock& clock) : m_clock(clock) {}

Monitoring::~Monitoring() = default;

Monitoring& Monitoring::instance() {
    // Never destroyed: the hooks must outlive every other static object.
    static Monitoring* const monitoring = new Monitoring(Clock::system());
    return *monitoring;
}

void Monitoring::initMonitoring(const MonitoringFolders& folders,
                                const std::function<void()>& runner) {
    // A second call does not build another reporter or set of hooks; it just runs the runner,
    // outside the capture below.
    if (m_started) {
        runner();
        return;
    }
    const MonitoringConfig config =
        MonitoringConfig::resolve(MonitoringConfig::configPath(folders.bundled, folders.writable));
    // A disabled, empty or malformed configuration never reaches fromDsn, and without an endpoint
    // m_reporter stays null.
    const std::optional<CrashEndpoint> endpoint =
        config.active() && config.validDsn() ? CrashEndpoint::fromDsn(config.dsn) : std::nullopt;
    if (!endpoint) {
        runner();
        return;
    }
    m_reporter = std::make_unique<EnvelopeCrashReporter>(
        m_clock,
        EnvelopeCrashReporterOptions{
            .endpoint = *endpoint,
            .release = QString::fromLatin1(kRelease),
            .environment = config.environment.value_or(QString::fromLatin1(kDefaultEnvironment)),
            .maxBreadcrumbs = kMaxBreadcrumbs,
            .outboxFolder = QDir(folders.writable).filePath(QLatin1String(kOutboxFolder)),
            .consent = [this] { return m_started.load() && m_optIn.load(); },
        });
    // Set before the hooks and the runner, because both the consent callback and attachDeviceId
    // answer to this flag.
    m_started = true;
    m_includeDeviceId = config.includeDeviceId;
    m_hooks = std::make_unique<CrashHooks>(*m_reporter);
    attachDeviceId({});
    try {
        runner();
    } catch (...) {
        m_hooks->captureException(std::current_exception(), CrashLevel::Fatal,
                                  QStringLiteral("runner"));
        throw;
    }
}

void Monitoring::attachDeviceId(const QString& deviceId) {
    if (m_started && m_includeDeviceId && !deviceId.isEmpty()) {
        m_reporter->setTag(QStringLiteral("device_id"), deviceId);
    }
}

void Monitoring::setMonitoringOptIn(bool optIn) {
    // The exchange yields the former value, so only a change from off to on sends the waiting
    // reports; repeating the same consent does nothing.
    const bool before = m_optIn.exchange(optIn);
    if (optIn && !before && m_reporter) {
        m_reporter->sendPending();
    }
}

}  // namespace varnek
