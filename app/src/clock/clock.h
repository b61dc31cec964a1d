#pragma once

#include <QObject>
#include <QtGlobal>

#include <memory>

#include <qcoro/qcorotask.h>

namespace varnek {

// A timer on the UI event loop whose time comes from its Clock, so that tests
// can run minutes of retries and back-offs in microseconds. Its one owner is the
// unique_ptr the clock hands out: it never has a QObject parent.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    ClockTimer() = default;

    // (Re)starts the timer; a repeating timer fires every intervalMs until stopped.
    virtual void start(qint64 intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;

Q_SIGNALS:
    void timeout();
};

// The only source of time for app code: wall time, monotonic time and timers.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time in milliseconds since the Unix epoch (UTC).
    virtual qint64 nowMs() const = 0;
    // Milliseconds on a clock that never jumps; only differences mean anything.
    virtual qint64 monotonicMs() const = 0;
    // The same monotonic clock in microseconds, for measuring short spans such as one frame.
    virtual qint64 monotonicUs() const { return monotonicMs() * 1000; }
    virtual std::unique_ptr<ClockTimer> createTimer() = 0;

    // Completes after ms of this clock's time; destroying the task cancels it.
    QCoro::Task<void> sleep(qint64 ms);

    // The process-wide clock backed by the system.
    static Clock& system();
};

}  // namespace varnek
