#pragma once

#include <QDBusConnection>
#include <QString>

#include <memory>
#include <optional>

namespace varnek {

// Keeps the display from dimming and locking while the user watches something. The system
// may refuse either call, or have no such service at all; a page that asks goes on either way,
// so failures are logged, never thrown.
class ScreenWakeLock {
public:
    virtual ~ScreenWakeLock() = default;
    virtual void enable() = 0;
    virtual void disable() = 0;
};

// The platform's wake lock: on Windows the thread's execution state, elsewhere the desktop's
// org.freedesktop.ScreenSaver on the session bus.
std::unique_ptr<ScreenWakeLock> makeScreenWakeLock();

// Inhibits the desktop's screen saver over D-Bus. Calls never wait: a cookie that arrives
// after disable() was asked for is given back at once.
class DbusScreenWakeLock final : public ScreenWakeLock {
public:
    explicit DbusScreenWakeLock(QDBusConnection bus, QString reason);
    ~DbusScreenWakeLock() override;

    void enable() override;
    void disable() override;

private:
    struct State {
        bool wanted = false;
        bool asking = false;
        std::optional<uint> cookie;
    };
    static void release(QDBusConnection bus, const std::shared_ptr<State>& state);

    QDBusConnection m_bus;
    QString m_reason;
    // Shared with replies still under way, which may come after this lock has gone.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace varnek
