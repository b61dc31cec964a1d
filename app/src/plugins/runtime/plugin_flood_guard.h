#pragma once

#include <QtGlobal>

namespace varnek {

// Counts a streaming plugin's deliveries: more than 200 a second, kept up for 5 seconds, is a
// flood that would keep the UI loop rebuilding snapshots, so the plugin is stopped.
class PluginFloodGuard {
public:
    static constexpr qint64 kWindowMs = 5000;
    static constexpr qint64 kMaxPerWindow = 200 * kWindowMs / 1000;

    // Counts one delivery at this monotonic time; true once the plugin floods.
    bool floods(qint64 monotonicMs) {
        if (m_count == 0 || monotonicMs - m_windowStartMs >= kWindowMs) {
            m_windowStartMs = monotonicMs;
            m_count = 0;
        }
        return ++m_count > kMaxPerWindow;
    }

private:
    qint64 m_windowStartMs = 0;
    qint64 m_count = 0;
};

}  // namespace varnek
