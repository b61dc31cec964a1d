/*
 * Drives the tray controller from both of its ends: as the module, through calls on the window
 * channel, and as the user, through the icon, its menu and the window's own close and minimise.
 * The fixture joins a real HostWindow and TrayController to a RecordingTrayIcon, and a module-side
 * MethodChannel on the same registry records what the host sends. Replies are checked against what
 * really happened to the window and icon. Two tests at the end do without the fixture: one has no
 * main window, the other uses the real SystemTrayIcon.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWindow>

#include <vector>

#include "exit_code.h"
#include "host_window.h"
#include "platform/window_channel.h"
#include "recording_tray_icon.h"
#include "support/method_reply_checks.h"
#include "system_tray_icon.h"
#include "tray_controller.h"

namespace varnek {
namespace {

using testing::exitCodeOf;
using testing::kKeptRunning;
using testing::repliedNotImplemented;
using testing::repliedWith;

// The handlers answer without suspending, so the task must be ready at once. waitFor then merely
// takes the reply out and does not have to wait.
MethodReply replyOf(QCoro::Task<MethodReply> task) {
    EXPECT_TRUE(task.isReady());
    return QCoro::waitFor(std::move(task));
}

// The real wiring of the host on a private registry, with the module's end of the channel.
class TrayControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto icon = std::make_unique<testing::RecordingTrayIcon>();
        // The controller takes ownership on the next line; this plain pointer stays good for as
        // long as m_tray lives.
        m_icon = icon.get();
        m_tray = std::make_unique<TrayController>(std::move(icon), m_registry);
        m_window = std::make_unique<HostWindow>(HostProject{}, *m_tray);
        // This also connects the tray to the window and registers the host's end of the channel,
        // so the tests can call right away.
        m_window->createWindow(QStringLiteral("Dovran防灾"), QPoint(10, 10), QSize(800, 600));
        m_window->show();
        // Plays the module: it records each method name and, when the test asks for it, answers a
        // tray quit by calling kQuit back while the host's message is still being handled.
        m_module.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodReply> {
            m_moduleCalls.push_back(call.method);
            if (m_moduleQuitsOnTrayQuit &&
                call.method == QLatin1String(window_channel::kOnTrayQuit)) {
                // As the module does: save, then ask the host to end.
                m_module.invokeMethod(QString::fromLatin1(window_channel::kQuit));
            }
            co_return MethodReply::success();
        });
    }

    MethodReply call(const char* method, QVariant argument = {}) {
        return replyOf(m_module.invokeMethod(QString::fromLatin1(method), std::move(argument)));
    }

    // The icon learns of the menu when it is added, so the icon must have been added once before
    // this is called. A missing item fails the test and gives null.
    QAction* menuAction(const QString& text) const {
        for (QAction* action : m_icon->menu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }

    // Destruction runs from the last member up: the window goes before the tray it refers to, and
    // both ends of the channel go before the registry.
    MethodChannelRegistry m_registry;
    MethodChannel m_module{QString::fromLatin1(window_channel::kName), ChannelSide::Module,
                           m_registry};
    testing::RecordingTrayIcon* m_icon = nullptr;
    std::unique_ptr<TrayController> m_tray;
    std::unique_ptr<HostWindow> m_window;
    std::vector<QString> m_moduleCalls;
    bool m_moduleQuitsOnTrayQuit = false;
};

TEST_F(TrayControllerTest, MinimizeToTrayTakesOnlyARealBool) {
    EXPECT_TRUE(repliedWith(call(window_channel::kSetMinimizeToTray, true), true));
    // The second request finds the icon in place. It is answered with true all the same, but the
    // count of adds stays at 1.
    EXPECT_TRUE(repliedWith(call(window_channel::kSetMinimizeToTray, true), true));
    EXPECT_TRUE(m_icon->present);
    EXPECT_EQ(m_icon->adds, 1);
    EXPECT_EQ(m_icon->toolTip, QStringLiteral("Dovran防灾 - 地震监测"));

    // The number 1 counts as false: the icon goes and closing closes again.
    EXPECT_TRUE(repliedWith(call(window_channel::kSetMinimizeToTray, 1), true));
    EXPECT_FALSE(m_icon->present);
    // The fixture leaves quit-on-close off, so a real close just hides the window and the loop
    // runs on.
    EXPECT_EQ(exitCodeOf([this] { m_window->close(); }), kKeptRunning);
    EXPECT_FALSE(m_window->isVisible());
    // Closed is not the same as hidden in the tray: the window is invisible here, yet the
    // controller did not put it away.
    EXPECT_TRUE(repliedWith(call(window_channel::kIsHidden), false));
}

TEST_F(TrayControllerTest, TopmostFlashAndUnknownMethods) {
    const QRect geometry = m_window->geometry();
    EXPECT_TRUE(repliedWith(call(window_channel::kSetTopmost, true), true));
    EXPECT_TRUE(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Both places are checked, since the controller sets the widget's stored flags and the
    // platform window's flags separately.
    EXPECT_TRUE(m_window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // Neither hidden nor moved by the change.
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->geometry(), geometry);

    const QVariant notBools[] = {QVariant(), QVariant(1), QVariant(QStringLiteral("true"))};
    for (const QVariant& argument : notBools) {
        SCOPED_TRACE(argument.typeName() ? argument.typeName() : "no argument");
        // Switched on first in each round; otherwise a call that did nothing would pass as
        // switching it off.
        call(window_channel::kSetTopmost, true);
        EXPECT_TRUE(repliedWith(call(window_channel::kSetTopmost, argument), true));
        EXPECT_FALSE(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    EXPECT_TRUE(repliedWith(call(window_channel::kFlash), true));

    // Method names match by exact case, and onTrayOpen travels from the host to the module, so the
    // host does not serve it.
    for (const char* unknown : {"maximize", "SetTopmost", "onTrayOpen", ""}) {
        SCOPED_TRACE(unknown);
        EXPECT_TRUE(repliedNotImplemented(call(unknown, true)));
    }
    EXPECT_FALSE(m_icon->present);
    EXPECT_TRUE(m_window->isVisible());
}

TEST_F(TrayControllerTest, HideAndShowRoundTripGivesTheNoticeOnce) {
    // Hiding is allowed without minimise-to-tray, and it adds the icon by itself so that the
    // window can be found again.
    EXPECT_TRUE(repliedWith(call(window_channel::kHideToTray), true));
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_TRUE(m_icon->present);
    EXPECT_TRUE(repliedWith(call(window_channel::kIsHidden), true));
    ASSERT_EQ(m_icon->notices.size(), 1u);
    EXPECT_EQ(m_icon->notices[0].first, QStringLiteral("Dovran防灾"));
    EXPECT_EQ(m_icon->notices[0].second,
              QStringLiteral("已最小化到托盘，双击图标恢复；右键可退出。"));

    EXPECT_TRUE(repliedWith(call(window_channel::kShowFromTray), true));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(repliedWith(call(window_channel::kIsHidden), false));

    EXPECT_TRUE(repliedWith(call(window_channel::kHideToTray), true));
    // Still one after the second hide, as the user has been told already.
    EXPECT_EQ(m_icon->notices.size(), 1u);
    EXPECT_TRUE(repliedWith(call(window_channel::kShowFromTray), true));

    // Minimise-to-tray was never switched on: the icon stays, yet closing the window ends the
    // program and takes the icon with it.
    EXPECT_TRUE(m_icon->present);
    m_window->setQuitOnClose(true);
    // With minimise-to-tray off the controller does not take the close over, so quit-on-close
    // decides and the code is 0.
    EXPECT_EQ(exitCodeOf([this] { m_window->close(); }), 0);
    EXPECT_FALSE(m_icon->present);
}

TEST_F(TrayControllerTest, CloseAndMinimiseHideWhileMinimizeToTrayIsOn) {
    m_window->setQuitOnClose(true);
    call(window_channel::kSetMinimizeToTray, true);

    // Quit-on-close is on, but the tray is asked first and takes the close over, so the loop is
    // not ended.
    EXPECT_EQ(exitCodeOf([this] { m_window->close(); }), kKeptRunning);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_TRUE(repliedWith(call(window_channel::kIsHidden), true));

    // Switching it off brings the hidden window back and removes the icon.
    EXPECT_TRUE(repliedWith(call(window_channel::kSetMinimizeToTray, false), true));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(m_icon->present);
    EXPECT_TRUE(repliedWith(call(window_channel::kIsHidden), false));

    call(window_channel::kSetMinimizeToTray, true);
    // Minimising has to end in the tray too: the window becomes invisible instead of staying
    // minimised.
    m_window->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_TRUE(repliedWith(call(window_channel::kIsHidden), true));
    // Shown again from the tray, the window is no longer minimised.
    EXPECT_TRUE(repliedWith(call(window_channel::kShowFromTray), true));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(m_window->isMinimized());
}

TEST_F(TrayControllerTest, IconAndOpenItemShowTheWindowAndTellTheModule) {
    call(window_channel::kSetMinimizeToTray, true);
    // A lambda called on the spot, so that the list can be const. Separators have no text and are
    // written as a dash.
    const QStringList texts = [this] {
        QStringList list;
        for (const QAction* action : m_icon->menu->actions()) {
            list.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return list;
    }();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("打开主窗口"), QStringLiteral("-"),
                                  QStringLiteral("退出")}));

    call(window_channel::kHideToTray);
    // Emits the same signal that a click on the real icon leads to.
    m_icon->click();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(repliedWith(call(window_channel::kIsHidden), false));

    call(window_channel::kHideToTray);
    menuAction(QStringLiteral("打开主窗口"))->trigger();
    EXPECT_TRUE(m_window->isVisible());
    // One message for the icon and one for the menu item, in that order. The kShowFromTray call
    // goes another way and sends none.
    EXPECT_EQ(m_moduleCalls,
              (std::vector<QString>{QStringLiteral("onTrayOpen"), QStringLiteral("onTrayOpen")}));
}

// The menu's quit item only asks. The module may still have something to save, so the program runs
// on until the module calls kQuit.
TEST_F(TrayControllerTest, QuitFromTrayEndsOnlyWhenTheModuleCallsQuit) {
    for (const bool minimizeToTray : {true, false}) {
        SCOPED_TRACE(minimizeToTray ? "minimise-to-tray on" : "minimise-to-tray off");
        m_moduleCalls.clear();
        call(window_channel::kSetMinimizeToTray, minimizeToTray);
        // In the round with minimise-to-tray off, the call before removed the icon. Hiding adds it
        // again, and showing then brings the window back for the checks below.
        call(window_channel::kHideToTray);
        call(window_channel::kShowFromTray);
        QAction* quit = menuAction(QStringLiteral("退出"));

        m_moduleQuitsOnTrayQuit = false;
        // The module stays silent, so the message arrives but nothing ends the loop.
        EXPECT_EQ(exitCodeOf([quit] { quit->trigger(); }), kKeptRunning);
        EXPECT_EQ(m_moduleCalls, std::vector<QString>{QStringLiteral("onTrayQuit")});
        EXPECT_TRUE(m_window->isVisible());
        EXPECT_TRUE(m_icon->present);

        m_moduleQuitsOnTrayQuit = true;
        // Trigger, message to the module and its kQuit all happen inside this one action; the
        // later exit with 0 replaces the marker 42.
        EXPECT_EQ(exitCodeOf([quit] { quit->trigger(); }), 0);
    }
}

TEST_F(TrayControllerTest, WithoutANotificationAreaTheWindowIsMinimisedInstead) {
    m_icon->available = false;
    m_window->setQuitOnClose(true);
    // The answer is true although no icon could be added: the setting itself has been taken.
    EXPECT_TRUE(repliedWith(call(window_channel::kSetMinimizeToTray, true), true));

    EXPECT_EQ(exitCodeOf([this] { m_window->close(); }), kKeptRunning);
    // Qt counts a minimised window as visible, so both this and the next check hold at once.
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(m_window->isMinimized());
    EXPECT_TRUE(repliedWith(call(window_channel::kIsHidden), false));
    // The notice speaks of an icon, so it is not given, nor used up, while there is none.
    EXPECT_TRUE(m_icon->notices.empty());

    // Once the desktop has one, the next hide uses it and gives the notice.
    m_icon->available = true;
    EXPECT_TRUE(repliedWith(call(window_channel::kHideToTray), true));
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_icon->notices.size(), 1u);
}

TEST(TrayController, WithoutAMainWindowRequestsAnswerFalse) {
    MethodChannelRegistry registry;
    auto icon = std::make_unique<testing::RecordingTrayIcon>();
    // Taken before the move; the object itself stays where it is, now owned by the controller.
    const testing::RecordingTrayIcon& recorder = *icon;
    TrayController tray(std::move(icon), registry);
    // Registered by hand, since there is no window whose createWindow would do it, and init is not
    // called.
    tray.registerChannel();
    MethodChannel module(QString::fromLatin1(window_channel::kName), ChannelSide::Module, registry);
    auto call = [&module](const char* method, QVariant argument = {}) {
        return replyOf(module.invokeMethod(QString::fromLatin1(method), std::move(argument)));
    };

    EXPECT_TRUE(repliedWith(call(window_channel::kSetMinimizeToTray, true), true));
    // The setting was accepted, but no icon is added for a window that does not exist.
    EXPECT_FALSE(recorder.present);
    for (const char* method :
         {window_channel::kHideToTray, window_channel::kShowFromTray, window_channel::kSetTopmost,
          window_channel::kFlash, window_channel::kIsHidden}) {
        SCOPED_TRACE(method);
        // The first four answer false for want of a window; kIsHidden answers false because
        // nothing was hidden.
        EXPECT_TRUE(repliedWith(call(method, true), false));
    }
    // Quitting needs no window.
    EXPECT_EQ(exitCodeOf([&call] { call(window_channel::kQuit); }), 0);
}

TEST(SystemTrayIcon, DesktopWithoutTrayFallsBackToMinimise) {
    // The offscreen platform has no notification area, like many Linux desktops.
    MethodChannelRegistry registry;
    // An empty icon will do, because add gives up before showing anything when there is no
    // notification area.
    TrayController tray(std::make_unique<SystemTrayIcon>(QIcon()), registry);
    HostWindow window(HostProject{}, tray);
    window.createWindow(QStringLiteral("Dovran防灾"), QPoint(10, 10), QSize(800, 600));
    window.show();
    // Made after the host's end here, before it in the fixture; the calls get through in either
    // order.
    MethodChannel module(QString::fromLatin1(window_channel::kName), ChannelSide::Module, registry);

    EXPECT_TRUE(repliedWith(
        replyOf(module.invokeMethod(QString::fromLatin1(window_channel::kHideToTray))), true));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
}

}  // namespace
}  // namespace varnek
