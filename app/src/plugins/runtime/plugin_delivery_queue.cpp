/*
 * Buffers reported entries and hands them on in order from a zero timer, as many per turn as the
 * budget permits, re-arming itself while entries remain.
 */
#include "plugins/runtime/plugin_delivery_queue.h"

#include "async/alive_guard.h"
#include "plugins/runtime/plugin_turn_budget.h"

namespace varnek {

PluginDeliveryQueue::PluginDeliveryQueue(std::function<void(const Entry&)> take,
                                         std::function<void()> turnTaken)
    : m_take(std::move(take)), m_turnTaken(std::move(turnTaken)) {
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &PluginDeliveryQueue::handOver);
}

bool PluginDeliveryQueue::push(Entry entry) {
    // The limit is inclusive and counts UTF-16 units, not bytes: a total of 8388608 is queued, one
    // more is refused.
    if (m_waitingText + entry.text.size() > kMaxWaitingText) {
        return false;
    }
    m_waitingText += entry.text.size();
    m_entries.push_back(std::move(entry));
    if (!m_turn.isActive()) {
        m_turn.start();
    }
    return true;
}

void PluginDeliveryQueue::clear() {
    m_entries.clear();
    m_waitingText = 0;
}

void PluginDeliveryQueue::handOver() {
    const AliveGuard alive(this);
    PluginTurnBudget budget;
    while (!budget.spent() && !m_entries.empty()) {
        // Taken out and discounted before the call, because the taker may clear the queue or
        // destroy it while still reading the entry.
        const Entry entry = std::move(m_entries.front());
        m_entries.pop_front();
        m_waitingText -= entry.text.size();
        budget.spend(entry.text.size());
        m_take(entry);
        if (!alive) {
            return;  // the taker ended its plugin
        }
    }
    m_turnTaken();
    if (!alive) {
        return;
    }
    if (!m_entries.empty() && !m_turn.isActive()) {
        m_turn.start();
    }
}

}  // namespace varnek
