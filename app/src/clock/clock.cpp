/*
 * Backs the Clock interface with Qt: wall time from QDateTime, monotonic time from a QElapsedTimer
 * started at construction, and timers that wrap a QTimer and forward its timeout. Clock::sleep()
 * relies only on createTimer(), so it follows whichever clock it is called on.
 */
#include "clock/clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <limits>

namespace varnek {

namespace {

class SystemTimer final : public ClockTimer {
public:
    SystemTimer() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }

    void start(qint64 intervalMs) override {
        // The QTimer is given an int, so a negative interval becomes 0 and one above 2147483647 ms
        // (about 24.8 days) fires early, at that limit. startDeadlineTimer() copes by arming again
        // for the rest.
        const qint64 bounded = std::clamp<qint64>(intervalMs, 0, std::numeric_limits<int>::max());
        m_timer.start(static_cast<int>(bounded));
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }

private:
    QTimer m_timer;
};

class SystemClock final : public Clock {
public:
    SystemClock() { m_monotonic.start(); }

    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 monotonicMs() const override { return m_monotonic.elapsed(); }
    qint64 monotonicUs() const override { return m_monotonic.nsecsElapsed() / 1000; }
    std::unique_ptr<ClockTimer> createTimer() override { return std::make_unique<SystemTimer>(); }

private:
    QElapsedTimer m_monotonic;
};

}  // namespace

QCoro::Task<void> Clock::sleep(qint64 ms) {
    // Owned by the coroutine frame, which is how dropping the task cancels the wait.
    const std::unique_ptr<ClockTimer> timer = createTimer();
    timer->setSingleShot(true);
    timer->start(ms);
    co_await qCoro(timer.get(), &ClockTimer::timeout);
}

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

}  // namespace varnek
