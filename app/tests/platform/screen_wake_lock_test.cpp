/*
 * Runs the wake lock against a private D-Bus daemon on which a small recording object plays the
 * desktop's screen saver. Service and lock use separate named connections, so their calls really
 * cross the bus, and the tests wait for the recorded calls instead of reading them straight away.
 * The last test takes away first the service and then the bus itself.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "platform/screen_wake_lock.h"
#include "support/eventually.h"
#include "support/servers/private_bus.h"

namespace varnek {
namespace {

// The desktop's screen saver as far as the wake lock uses it: it records every call.
class RecordingScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;

public Q_SLOTS:
    // Exported over D-Bus by name and argument types, so renaming this slot or changing its types
    // changes what clients can call. The counter is raised before it is returned, so the first
    // cookie is 41.
    uint Inhibit(const QString& application, const QString& reason) {
        calls << QStringLiteral("Inhibit %1: %2").arg(application, reason);
        return ++m_lastCookie;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }

private:
    uint m_lastCookie = 40;
};

// Qt keeps connections by name for the whole process: the same name yields the same connection, so
// service and client need different ones.
QDBusConnection connectionTo(const testing::PrivateBus& bus, const QString& name) {
    return QDBusConnection::connectToBus(QString::fromLatin1(bus.address()), name);
}

class ScreenWakeLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.isConnected());
        // The object goes on the bus before the service name is claimed, so a client that sees the
        // name also finds the object.
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }
    void TearDown() override {
        // Named connections outlive their handles. Without this, the next test would get the old
        // connection, to a bus that is gone, under the same name.
        QDBusConnection::disconnectFromBus(service.name());
        QDBusConnection::disconnectFromBus(QStringLiteral("wake-lock-client"));
    }

    // Must stay the first member: the connections below are opened from its address while the
    // fixture is being constructed, and it is destroyed after them.
    testing::PrivateBus bus;
    RecordingScreenSaver saver;
    QDBusConnection service = connectionTo(bus, QStringLiteral("screen-saver"));
    DbusScreenWakeLock lock{connectionTo(bus, QStringLiteral("wake-lock-client")),
                            QStringLiteral("Playing live television")};
};

TEST_F(ScreenWakeLockTest, InhibitsOnEnableAndGivesItsCookieBackOnDisable) {
    lock.enable();
    // A repeated enable must not ask for a second cookie, hence the single recorded call; the
    // repeated disable below likewise gives back just one.
    lock.enable();
    ASSERT_TRUE(testing::eventually([&] { return saver.calls.size() == 1; }));
    EXPECT_TRUE(saver.calls[0].startsWith(QStringLiteral("Inhibit ")));
    EXPECT_TRUE(saver.calls[0].endsWith(QStringLiteral(": Playing live television")));
    lock.disable();
    lock.disable();
    ASSERT_TRUE(testing::eventually([&] { return saver.calls.size() == 2; }));
    EXPECT_EQ(saver.calls[1], "UnInhibit 41");
}

TEST_F(ScreenWakeLockTest, ACookieThatArrivesAfterDisableIsGivenBackAtOnce) {
    lock.enable();
    // Nothing in the test waits between the two calls, so the lock has to remember that it was
    // switched off and return cookie 41 when the reply comes in.
    lock.disable();
    ASSERT_TRUE(testing::eventually([&] { return saver.calls.size() == 2; }));
    EXPECT_EQ(saver.calls[1], "UnInhibit 41");
}

// There is nothing to compare here: the test passes if every call and both destructors get through
// without a service to answer them.
TEST(ScreenWakeLockWithoutAService, EnableAndDisableGoOn) {
    testing::PrivateBus bus;
    {
        // A bus with no screen saver on it, and no bus at all.
        DbusScreenWakeLock nobodyServes{connectionTo(bus, QStringLiteral("lonely-client")),
                                        QStringLiteral("Playing")};
        nobodyServes.enable();
        DbusScreenWakeLock noBus{
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                          QStringLiteral("no-bus")),
            QStringLiteral("Playing")};
        noBus.enable();
        noBus.disable();
        nobodyServes.disable();
    }
    // The inner scope has already destroyed both locks, so the connections are dropped after their
    // users.
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

}  // namespace
}  // namespace varnek

#include "screen_wake_lock_test.moc"
