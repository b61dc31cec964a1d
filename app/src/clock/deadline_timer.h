#pragma once

#include <QObject>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <memory>

#include "clock/clock.h"

namespace varnek {

// A single-shot timer that calls onDue once the clock's wall time reaches atMs, however far
// ahead that lies: a timer waits at most its range, so it then waits again for what is left.
// Destroying the timer cancels it; the clock outlives it.
inline std::unique_ptr<ClockTimer> startDeadlineTimer(Clock& clock, qint64 atMs,
                                                      std::function<void()> onDue) {
    std::unique_ptr<ClockTimer> timer = clock.createTimer();
    timer->setSingleShot(true);
    ClockTimer* armed = timer.get();
    QObject::connect(armed, &ClockTimer::timeout, armed,
                     [&clock, armed, atMs, onDue = std::move(onDue)] {
                         const qint64 left = atMs - clock.nowMs();
                         if (left > 0) {
                             armed->start(left);
                             return;
                         }
                         onDue();
                     });
    armed->start(std::max<qint64>(0, atMs - clock.nowMs()));
    return timer;
}

}  // namespace varnek
