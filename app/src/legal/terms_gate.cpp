#include "legal/terms_gate.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QStackedLayout>

#include "config/data_dir.h"
#include "monitoring/monitoring.h"
#include "state/settings_provider.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcTermsGate, "varnek.legal.terms")

}  // namespace

TermsGate::TermsGate(ProviderScope& scope, SettingsService settingsService,
                     std::unique_ptr<QWidget> child, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_settingsService(std::move(settingsService)),
      m_stack(new QStackedLayout(this)),
      m_child(child.get()) {
    m_stack->addWidget(new QWidget(this));  // shown while the file loads
    m_stack->addWidget(child.release());
    loadAndPublish();
}

TermsGate::~TermsGate() = default;

bool TermsGate::isOpen() const {
    return m_stack->currentWidget() == m_child;
}

// Nobody awaits this coroutine: whatever fails in it ends here, logged, and the
// child is shown on the settings in force, so a failed load never leaves a blank view.
QCoro::Task<void> TermsGate::loadAndPublish() {
    const QPointer<TermsGate> guard(this);
    try {
        Settings loaded = co_await m_settingsService.load();
        if (!guard) {
            co_return;
        }
        m_scope.read(settingsProvider).update([&loaded](const Settings&) { return loaded; });
        open();
        if (loaded.termsAcceptedVersion >= kCurrentTermsVersion) {
            startMonitoring(loaded);
        }
    } catch (const std::exception& error) {
        qCWarning(lcTermsGate) << "terms gate failed:" << error.what();
    }
    if (guard && !isOpen()) {
        open();
    }
}

void TermsGate::open() {
    m_stack->setCurrentWidget(m_child);
    Q_EMIT opened();
}

void TermsGate::startMonitoring(const Settings& settings) {
    Monitoring& monitoring = Monitoring::instance();
    monitoring.setMonitoringOptIn(settings.crashReporting);
    if (!monitoring.monitoringStarted()) {
        const MonitoringFolders folders{
            .bundled = DataDir::bundled(),
            .writable = QFileInfo(m_settingsService.settingsPath()).absolutePath(),
        };
        // The application is already running: nothing to run inside the monitoring.
        monitoring.initMonitoring(folders, [] {});
    }
}

}  // namespace varnek
