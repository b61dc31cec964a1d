/*
 * Keeps the cloud switch and answers a change with one event, discovered when turned on and
 * reloaded when turned off.
 */
#include "services/unavailable/unavailable_plugin_runtime.h"

namespace varnek {

QCoro::Task<void> UnavailablePluginRuntime::start() {
    if (m_cloudEnabled) {
        Q_EMIT changes({PluginRuntimeEventKind::discovered, {}});
    }
    co_return;
}

QCoro::Task<void> UnavailablePluginRuntime::setCloudEnabled(bool enabled) {
    if (enabled == m_cloudEnabled) {
        co_return;
    }
    // Set before start runs, which emits only while the switch is on.
    m_cloudEnabled = enabled;
    if (enabled) {
        co_await start();
    } else {
        Q_EMIT changes({PluginRuntimeEventKind::reloaded, {}});
    }
}

}  // namespace varnek
