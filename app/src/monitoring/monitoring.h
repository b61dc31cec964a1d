#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace varnek {

class Clock;
class CrashHooks;
class CrashReporter;

struct MonitoringFolders {
    // The data folder beside the executable (may be empty when there is none).
    QString bundled;
    // The writable data folder; crash reports wait there until they are sent.
    QString writable;
};

// Crash reporting for the process: started once after the terms are accepted,
// when "sentry.json" (or the build) names a valid endpoint, and silent unless
// the user opted in. Nothing leaves the machine without that consent.
class Monitoring {
public:
    static constexpr int kMaxBreadcrumbs = 120;
    static constexpr auto kRelease = "varnek@2.5.47+86-LTS";
    static constexpr auto kDefaultEnvironment = "release";
    static constexpr auto kOutboxFolder = "crash-reports";

    explicit Monitoring(Clock& clock);
    ~Monitoring();

    Monitoring(const Monitoring&) = delete;
    Monitoring& operator=(const Monitoring&) = delete;

    // The process's instance; it lives until the process ends, hooks included.
    static Monitoring& instance();

    // Starts the client and the error hooks when the configuration allows,
    // then runs the runner in every case; an exception escaping the runner is
    // reported and passed on.
    void initMonitoring(const MonitoringFolders& folders, const std::function<void()>& runner);
    // Tags later reports with the device identifier when the configuration asks for it.
    void attachDeviceId(const QString& deviceId);

    // The user's consent, taking effect at the next error; giving it also
    // sends reports that were waiting for it.
    void setMonitoringOptIn(bool optIn);
    bool monitoringOptIn() const { return m_optIn.load(); }
    bool monitoringStarted() const { return m_started.load(); }
    bool monitoringIncludeDeviceId() const { return m_includeDeviceId.load(); }

private:
    Clock& m_clock;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_includeDeviceId{false};
    std::atomic<bool> m_optIn{false};
    std::unique_ptr<CrashReporter> m_reporter;
    // Declared after the reporter so the hooks are gone before it.
    std::unique_ptr<CrashHooks> m_hooks;
};

}  // namespace varnek
