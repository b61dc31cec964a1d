/*
 * Checks the window service against a scripted host at the other end of a real method channel. A
 * test calls the service, or sends a tray call from the host, and then compares the list of calls
 * that crossed the channel. The virtual clock drives both the top-most period and the throttle
 * between raises. takeCalls() empties the list, so each comparison covers only what happened since
 * the last one.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <map>
#include <vector>

#include "platform/window_channel.h"
#include "services/desktop/window_service.h"
#include "support/log_capture.h"
#include "support/method_reply_checks.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::repliedWith;

// The host end of a real channel pair: records every call and answers as scripted (a bool
// success by default; isHidden with the hidden flag).
class ScriptedHost {
public:
    explicit ScriptedHost(MethodChannelRegistry& registry)
        : m_channel(QString::fromLatin1(window_channel::kName), ChannelSide::Host, registry) {
        // The call is taken by value, so the coroutine frame owns it for as long as the handler
        // runs.
        m_channel.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodReply> {
            QString entry = call.method;
            if (call.argument.isValid()) {
                entry += u' ' + call.argument.toString();
            }
            // Recorded before a reply is looked up, so a call that is answered with a fault is in
            // the list too. An argument is appended as text, as in "setTopmost true".
            calls.push_back(entry);
            // A scripted reply wins over the defaults, the hidden flag included.
            const auto scripted = replies.find(call.method);
            if (scripted != replies.end()) {
                co_return scripted->second;
            }
            if (call.method == QLatin1String(window_channel::kIsHidden)) {
                co_return MethodReply::success(hidden);
            }
            co_return MethodReply::success(true);
        });
    }

    // Calls the module's end as the host's tray menu does.
    MethodReply send(const char* method) {
        auto pending = m_channel.invokeMethod(QString::fromLatin1(method));
        // The answer has to be there already. On a pending task waitFor() would spin an event
        // loop, while the virtual clock stands still.
        EXPECT_TRUE(pending.isReady());
        return QCoro::waitFor(std::move(pending));
    }
    std::vector<QString> takeCalls() { return std::exchange(calls, {}); }

    bool hidden = false;
    std::map<QString, MethodReply> replies;
    std::vector<QString> calls;

private:
    // Declared last and so destroyed first: the handler captures this and uses the lists above.
    MethodChannel m_channel;
};

bool finish(QCoro::Task<bool> task) {
    EXPECT_TRUE(task.isReady());
    return QCoro::waitFor(std::move(task));
}

using Calls = std::vector<QString>;
// What a raise sends when the window is not hidden; a hidden one gets showFromTray after the
// question.
const Calls kRaiseVisible = {"isHidden", "flash", "setTopmost true"};

// Host and service meet in the registry, which therefore comes first. The host follows, so its
// handler is in place before the service is built.
class WindowServiceTest : public ::testing::Test {
protected:
    MethodChannelRegistry registry;
    testing::VirtualClock clock;
    ScriptedHost host{registry};
    WindowService service{clock, registry};
};

TEST_F(WindowServiceTest, RaiseShowsAHiddenWindowAndHoldsItOnTopFor20Seconds) {
    host.hidden = true;
    EXPECT_TRUE(finish(service.raise(QStringLiteral("eew"))));
    EXPECT_EQ(host.takeCalls(), Calls({"isHidden", "showFromTray", "flash", "setTopmost true"}));
    clock.advance(WindowService::kTopmostMs - 1);
    EXPECT_TRUE(host.takeCalls().empty());
    clock.advance(1);
    EXPECT_EQ(host.takeCalls(), Calls({"setTopmost false"}));

    // Only 20 s have passed, so a second raise for eew would be throttled. Another reason has its
    // own throttle.
    host.hidden = false;
    EXPECT_TRUE(finish(service.raise(QStringLiteral("tsunami"))));
    EXPECT_EQ(host.takeCalls(), kRaiseVisible);
}

TEST_F(WindowServiceTest, EachReasonIsThrottledFor30SecondsOnTheMonotonicClock) {
    EXPECT_TRUE(finish(service.raise(QStringLiteral("eew"))));
    clock.advance(5'000);
    EXPECT_TRUE(finish(service.raise(QStringLiteral("tsunami"))));
    host.takeCalls();
    // The top-most period runs 20 s from the second raise, not the first.
    clock.advance(19'999);
    EXPECT_TRUE(host.takeCalls().empty());
    clock.advance(1);
    EXPECT_EQ(host.takeCalls(), Calls({"setTopmost false"}));

    // Time now stands at 25 s, and this moves it to 29.9 s after the first eew raise. The refused
    // raise does not even ask the host whether the window is hidden.
    clock.advance(29'900 - 25'000);
    EXPECT_FALSE(finish(service.raise(QStringLiteral("eew"))));
    EXPECT_TRUE(host.takeCalls().empty());
    // A wall clock set back an hour does not hold raises back.
    clock.setWallMs(clock.nowMs() - 3'600'000);
    clock.advance(100);
    EXPECT_TRUE(finish(service.raise(QStringLiteral("eew"))));
    EXPECT_EQ(host.takeCalls(), kRaiseVisible);
    // A reason not raised before is free at once. For eew the 30 s count from the raise just made,
    // so 29,999 ms later is still too early.
    EXPECT_TRUE(service.shouldRaise(QStringLiteral("shaking"), clock.monotonicMs()));
    EXPECT_FALSE(service.shouldRaise(QStringLiteral("eew"), clock.monotonicMs() + 29'999));
}

TEST_F(WindowServiceTest, HostWithoutTheMethodSwitchesTheServiceOff) {
    host.replies[window_channel::kSetMinimizeToTray] = MethodReply::notImplemented();
    EXPECT_FALSE(finish(service.setMinimizeToTray(true)));
    EXPECT_FALSE(service.enabled());
    host.takeCalls();
    // Once switched off, the service answers false without a call to the host, for other methods
    // as well.
    EXPECT_FALSE(finish(service.raise(QStringLiteral("eew"))));
    EXPECT_FALSE(finish(service.quit()));
    EXPECT_TRUE(host.takeCalls().empty());
}

TEST_F(WindowServiceTest, FaultyRepliesAnswerFalseAndKeepTheServiceOn) {
    struct Case {
        MethodReply reply;
        int warnings;
    };
    // An error or an empty success is a quiet false. A value of another type, even the text "true"
    // or the number 1, is not converted and is logged once.
    const Case cases[] = {
        {MethodReply::error(QStringLiteral("gone"), QStringLiteral("no window")), 0},
        {MethodReply::success(), 0},
        {MethodReply::success(QStringLiteral("true")), 1},
        {MethodReply::success(1), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.value.toString().toStdString());
        testing::LogCapture log;
        host.replies[window_channel::kFlash] = c.reply;
        EXPECT_FALSE(finish(service.flash()));
        EXPECT_TRUE(service.enabled());
        EXPECT_EQ(log.warnings().size(), c.warnings);
    }

    // A flash that fails does not stop the raise; a top-most that fails does, and starts no
    // period, while the throttle still counts the attempt.
    testing::LogCapture log;
    // The flash still has the last faulty reply of the loop, so this raise meets both failures: it
    // goes past the flash and ends at setTopmost.
    host.replies[window_channel::kSetTopmost] = MethodReply::success(QStringLiteral("yes"));
    host.takeCalls();
    EXPECT_FALSE(finish(service.raise(QStringLiteral("eew"))));
    EXPECT_EQ(host.takeCalls(), kRaiseVisible);
    clock.advance(WindowService::kTopmostMs);
    EXPECT_TRUE(host.takeCalls().empty());
    // Just 20 s after the failed attempt, so the throttle refuses it and no call reaches the host.
    EXPECT_FALSE(finish(service.raise(QStringLiteral("eew"))));
    EXPECT_TRUE(host.takeCalls().empty());
}

TEST_F(WindowServiceTest, TrayCallsGetAnEmptySuccess) {
    service.init();
    // No quit callback is set yet, and the host still gets its empty success.
    EXPECT_TRUE(repliedWith(host.send(window_channel::kOnTrayQuit), QVariant()));
    int quits = 0;
    service.setOnQuit([&quits] { ++quits; });
    EXPECT_TRUE(repliedWith(host.send(window_channel::kOnTrayOpen), QVariant()));
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(repliedWith(host.send(window_channel::kOnTrayQuit), QVariant()));
    EXPECT_EQ(quits, 1);
    // Even a method the service does not know is answered with an empty success here, not with
    // notImplemented.
    EXPECT_TRUE(repliedWith(host.send("somethingElse"), QVariant()));
    EXPECT_TRUE(host.takeCalls().empty());
}

}  // namespace
}  // namespace varnek
