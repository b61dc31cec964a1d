#include "legal/terms_gate.h"

#include <QPointer>
#include <QStackedLayout>

#include "state/settings_provider.h"

namespace varnek {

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

QCoro::Task<void> TermsGate::loadAndPublish() {
    const QPointer<TermsGate> guard(this);
    Settings loaded = co_await m_settingsService.load();
    if (!guard) {
        co_return;
    }
    m_scope.read(settingsProvider).update([&loaded](const Settings&) { return loaded; });
    m_stack->setCurrentWidget(m_child);
    Q_EMIT opened();
}

}  // namespace varnek
