#pragma once

#include <QtGlobal>

namespace varnek {

// Counts what a streaming plugin sends (a WebSocket's messages, the lines a program writes).
// More than 200 in each of 5 seconds in a row is a flood that would keep the UI loop busy for
// good, so the plugin is stopped; a plugin that keeps at or under that rate, or bursts for a
// moment, is not. The seconds are counted from the first of a run; a second at or under the
// rate, or a silent one, ends the run and the next one starts a new one.
class PluginFloodGuard {
public:
    static constexpr qint64 kMaxPerSecond = 200;
    static constexpr qint64 kFloodSeconds = 5;

    // Counts one at this monotonic time; true from the moment the plugin floods.
    bool floods(qint64 monotonicMs) {
        const qint64 second = (monotonicMs - m_runStartMs) / 1000;
        if (!m_running || second != m_second) {
            const bool keptUp = m_running && second == m_second + 1 && m_count > kMaxPerSecond;
            if (keptUp) {
                m_second = second;
            } else {
                m_running = true;
                m_runStartMs = monotonicMs;
                m_second = 0;
                m_secondsOver = 0;
            }
            m_count = 0;
        }
        if (++m_count == kMaxPerSecond + 1) {
            ++m_secondsOver;
        }
        return m_secondsOver >= kFloodSeconds;
    }

private:
    bool m_running = false;
    qint64 m_runStartMs = 0;
    qint64 m_second = 0;  // of the run
    qint64 m_count = 0;   // in that second
    qint64 m_secondsOver = 0;
};

}  // namespace varnek
