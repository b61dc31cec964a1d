#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

#include <qcoro/qcorotask.h>

#include "platform/method_channel.h"

namespace varnek {

class Clock;
class ClockTimer;

// The module's end of the window channel: brings the window to the user when an alert arrives
// (shown from the tray, flashed, held above other windows for 20 s), passes on the tray
// choice and the quit, and takes the tray menu's two calls. Once the host shows it has no
// handler, every call answers false without sending anything, for the rest of the run.
class WindowService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRaiseIntervalMs = 30'000;
    static constexpr qint64 kTopmostMs = 20'000;

    // The program's one instance, on the system clock and the program's channels.
    static WindowService& instance();

    WindowService(Clock& clock, MethodChannelRegistry& registry, QObject* parent = nullptr);

    // Takes the host's calls (unless switched off). Returns at once.
    void init();
    // One call from the host; the answer is always an empty success.
    QCoro::Task<MethodReply> handleNativeCall(MethodCall call);
    // What a tray "exit" runs; without one the exit does nothing.
    void setOnQuit(std::function<void()> onQuit) { m_onQuit = std::move(onQuit); }

    // At most once per 30 s for each reason; true only when the window was made top-most.
    QCoro::Task<bool> raise(QString reason);
    // No raise yet for the reason, or the last one at least 30 s before monotonicMs.
    bool shouldRaise(const QString& reason, qint64 monotonicMs) const;

    QCoro::Task<bool> setMinimizeToTray(bool minimizeToTray);
    QCoro::Task<bool> setTopmost(bool topmost);
    QCoro::Task<bool> flash();
    QCoro::Task<bool> showFromTray();
    QCoro::Task<bool> isHidden();
    QCoro::Task<bool> quit();

    bool enabled() const { return m_enabled; }

private:
    // The one way out: false for an error, for no handler (which also switches the service off)
    // and for a success that carries no bool.
    QCoro::Task<bool> invoke(const char* method, QVariant argument = {});

    Clock& m_clock;
    MethodChannel m_channel;
    bool m_enabled = true;
    std::map<QString, qint64> m_lastRaiseMs;  // monotonic, so a wall-clock step changes nothing
    std::unique_ptr<ClockTimer> m_topmostReset;
    std::function<void()> m_onQuit;
};

}  // namespace varnek
