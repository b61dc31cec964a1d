/*
 * Keeps a child widget behind a blank page until the settings have loaded, then publishes them and
 * switches to the child. The child is shown whichever terms version was accepted; that version
 * only decides whether monitoring starts.
 */
#include "legal/terms_gate.h"

#include <QFileInfo>
#include <QPointer>
#include <QStackedLayout>

#include "config/data_dir.h"
#include "monitoring/monitoring.h"
#include "state/settings_provider.h"

namespace varnek {

TermsGate::TermsGate(ProviderScope& scope, SettingsService settingsService,
                     std::unique_ptr<QWidget> child, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_settingsService(std::move(settingsService)),
      m_stack(new QStackedLayout(this)),
      m_child(child.get()) {
    // The first widget added to a stacked layout becomes the current one, so the blank page must
    // go in before the child.
    m_stack->addWidget(new QWidget(this));  // shown while the file loads
    // The layout makes the child a Qt child of this gate, which takes over ownership from the
    // unique_ptr; m_child only points to it.
    m_stack->addWidget(child.release());
    loadAndPublish();
}

TermsGate::~TermsGate() = default;

bool TermsGate::isOpen() const {
    return m_stack->currentWidget() == m_child;
}

QCoro::Task<void> TermsGate::loadAndPublish() {
    const QPointer<TermsGate> guard(this);
    Settings loaded = co_await m_settingsService.load();
    // The gate may be destroyed while the load is suspended, so no member may be touched before
    // this check.
    if (!guard) {
        co_return;
    }
    // Published before the switch and the signal, so whatever reacts to either already reads the
    // loaded settings.
    m_scope.read(settingsProvider).update([&loaded](const Settings&) { return loaded; });
    m_stack->setCurrentWidget(m_child);
    Q_EMIT opened();
    if (loaded.termsAcceptedVersion >= kCurrentTermsVersion) {
        startMonitoring(loaded);
    }
}

void TermsGate::startMonitoring(const Settings& settings) {
    Monitoring& monitoring = Monitoring::instance();
    // Set ahead of the start check, so the choice also reaches monitoring that is already running.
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
