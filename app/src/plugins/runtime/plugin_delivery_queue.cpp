#include "plugins/runtime/plugin_delivery_queue.h"

#include "async/alive_guard.h"

namespace varnek {

PluginDeliveryQueue::PluginDeliveryQueue(std::function<void(const Entry&)> take)
    : m_take(std::move(take)) {}

bool PluginDeliveryQueue::push(Entry entry) {
    if (m_waitingText + entry.text.size() > kMaxWaitingText) {
        return false;
    }
    m_waitingText += entry.text.size();
    m_entries.push_back(std::move(entry));
    if (!std::exchange(m_turnAsked, true)) {
        QMetaObject::invokeMethod(this, &PluginDeliveryQueue::handOver, Qt::QueuedConnection);
    }
    return true;
}

void PluginDeliveryQueue::clear() {
    m_entries.clear();
    m_waitingText = 0;
}

void PluginDeliveryQueue::handOver() {
    m_turnAsked = false;
    const AliveGuard alive(this);
    qint64 text = 0;
    for (int taken = 0; taken < kEntriesPerTurn && text < kTextPerTurn && !m_entries.empty();
         ++taken) {
        const Entry entry = std::move(m_entries.front());
        m_entries.pop_front();
        m_waitingText -= entry.text.size();
        text += entry.text.size();
        m_take(entry);
        if (!alive) {
            return;  // the taker ended its plugin
        }
    }
    if (!m_entries.empty() && !std::exchange(m_turnAsked, true)) {
        QMetaObject::invokeMethod(this, &PluginDeliveryQueue::handOver, Qt::QueuedConnection);
    }
}

}  // namespace varnek
