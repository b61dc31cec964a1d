/*
 * Builds each new settings record from the current one, then publishes it.
 */
#include "core/settings_notifier.h"

namespace varnek {

SettingsNotifier::SettingsNotifier(QObject* parent)
    : QObject(parent), m_state(std::make_shared<const Settings>()) {}

std::shared_ptr<const Settings> SettingsNotifier::update(
    const std::function<Settings(const Settings&)>& change) {
    // If change throws, the old record stays and no signal is sent.
    m_state = std::make_shared<const Settings>(change(*m_state));
    Q_EMIT changed(m_state);
    return m_state;
}

}  // namespace varnek
