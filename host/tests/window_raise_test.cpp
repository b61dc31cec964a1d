/*
 * Takes a HostWindow through being closed to the tray, raised by WindowService and kept on top
 * until its time is up. Tray controller and service are built on the same registry, and the
 * service takes its time from a virtual clock, so the test moves through the topmost period
 * without waiting.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include "host_window.h"
#include "recording_tray_icon.h"
#include "services/desktop/window_service.h"
#include "support/virtual_clock.h"
#include "tray_controller.h"

namespace varnek {
namespace {

// The task has to be finished when it is returned; one still pending is recorded as a failure
// before waitFor() waits for its result.
bool answer(QCoro::Task<bool> task) {
    EXPECT_TRUE(task.isReady());
    return QCoro::waitFor(std::move(task));
}

// Widget and native window each hold flags, so both are asked. windowHandle() is null until the
// native window exists: call this only after show().
bool staysOnTop(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
           window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

TEST(WindowRaise, AlertBringsTheWindowBackFromTheTrayAndOnTopFor20Seconds) {
    MethodChannelRegistry registry;
    testing::VirtualClock clock;
    TrayController tray(std::make_unique<testing::RecordingTrayIcon>(), registry);
    HostWindow window(HostProject{}, tray);
    window.createWindow(QStringLiteral("Dovran防灾"), QPoint(10, 10), QSize(800, 600));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    WindowService service(clock, registry);
    service.init();
    EXPECT_TRUE(answer(service.setMinimizeToTray(true)));
    window.close();  // hides to the tray
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(answer(service.isHidden()));

    EXPECT_TRUE(answer(service.raise(QStringLiteral("eew"))));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(answer(service.isHidden()));
    EXPECT_TRUE(staysOnTop(window));
    EXPECT_TRUE(answer(service.flash()));  // attention is asked of the desktop

    // The flag must survive to kTopmostMs - 1 and be gone 1 ms later, exactly at kTopmostMs.
    clock.advance(WindowService::kTopmostMs - 1);
    EXPECT_TRUE(staysOnTop(window));
    clock.advance(1);
    // Checked separately, because a negated staysOnTop() would pass with just one of the two flags
    // cleared.
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace varnek
