#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <deque>
#include <functional>

namespace varnek {

// What a WebSocket plugin reported and the runtime has not taken yet, in the order reported. It
// is handed on a few entries per turn of the UI loop, so a plugin that talks fast delays a
// warning by one small batch at most; what waits is bounded, so a plugin that talks faster than
// the loop takes it is stopped instead of filling the memory.
class PluginDeliveryQueue : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxWaitingText = 8 * 1024 * 1024;

    struct Entry {
        enum class Kind { payload, warning, error };
        Kind kind = Kind::payload;
        QString text{};
        qint64 size = 0;  // a payload's size as the plugin's state reports it
    };

    // Take is handed each entry; turnTaken follows the last entry of each turn.
    PluginDeliveryQueue(std::function<void(const Entry&)> take, std::function<void()> turnTaken);

    // Queues the entry for a later turn; false, and nothing queued, when the waiting text would
    // pass the limit.
    [[nodiscard]] bool push(Entry entry);
    // Drops everything waiting.
    void clear();
    bool isEmpty() const { return m_entries.empty(); }

private:
    void handOver();

    std::function<void(const Entry&)> m_take;
    std::function<void()> m_turnTaken;
    std::deque<Entry> m_entries;
    qint64 m_waitingText = 0;
    // A zero timer, not a posted call: the loop's other timers keep their turns meanwhile.
    QTimer m_turn;
};

}  // namespace varnek
