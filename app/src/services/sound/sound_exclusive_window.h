#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

namespace varnek {

class Clock;
class ClockTimer;

// While a tsunami warning sound plays, no other sound may start. Measured on
// the monotonic clock; its timer closes it when the duration has passed.
class SoundExclusiveWindow {
public:
    explicit SoundExclusiveWindow(Clock& clock);
    ~SoundExclusiveWindow();
    SoundExclusiveWindow(const SoundExclusiveWindow&) = delete;
    SoundExclusiveWindow& operator=(const SoundExclusiveWindow&) = delete;

    // (Re)opens the window for durationMs; zero or less closes it.
    void start(qint64 durationMs);
    // Closes a window whose time has run out.
    bool active();
    qint64 remainingMs() const;
    void reset();

private:
    Clock& m_clock;
    qint64 m_durationMs = 0;
    std::optional<qint64> m_startMonotonicMs;
    std::unique_ptr<ClockTimer> m_timer;
};

}  // namespace varnek
