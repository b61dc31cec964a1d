/*
 * Runs both services without doing any work: each coroutine finishes without waiting, changes at
 * most an error or a switch, and emits a signal when there is something to tell.
 */
#include "services/unavailable/unavailable_station_services.h"

namespace varnek {

QCoro::Task<void> UnavailableLocalStationServer::start() {
    m_error = QString::fromUtf8(kReason);
    Q_EMIT changed();
    co_return;
}

void UnavailableLocalStationServer::stop() {
    if (m_error) {
        m_error.reset();
        Q_EMIT changed();
    }
}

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
    // Set before start(), which reads it: with the old value, switching on would emit nothing.
    m_cloudEnabled = enabled;
    if (enabled) {
        co_await start();
    } else {
        Q_EMIT changes({PluginRuntimeEventKind::reloaded, {}});
    }
}

}  // namespace varnek
