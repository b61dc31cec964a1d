/*
 * Exercises a pair of channel ends that share a name and a registry, checking that a call made on
 * one end runs the handler set on the other and brings its answer back. Each test builds its own
 * registry, so no handler carries over to the next test. Most answers are ready at once and go
 * through one helper that insists on this; the test with a virtual clock instead holds a pending
 * task and moves time on by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/method_channel.h"
#include "support/method_reply_checks.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::repliedNotImplemented;
using testing::repliedWith;

// Joins method and argument into one string, so a single comparison proves that both arrived:
// "ping" with 7 answers "ping:7".
QCoro::Task<MethodReply> echo(MethodCall call) {
    co_return MethodReply::success(
        QVariant(call.method + QLatin1Char(':') + call.argument.toString()));
}

// QCoro::waitFor would spin an event loop until a late answer came, so the readiness check is what
// catches a call that did not finish at once.
MethodReply waitFor(QCoro::Task<MethodReply> task) {
    EXPECT_TRUE(task.isReady());
    return QCoro::waitFor(std::move(task));
}

TEST(MethodChannel, CallsReachTheOtherEndOnly) {
    MethodChannelRegistry registry;
    MethodChannel host(QStringLiteral("a/b"), ChannelSide::Host, registry);
    MethodChannel module(QStringLiteral("a/b"), ChannelSide::Module, registry);
    MethodChannel otherChannel(QStringLiteral("a/c"), ChannelSide::Host, registry);
    host.setMethodCallHandler(echo);

    EXPECT_TRUE(repliedWith(waitFor(module.invokeMethod(QStringLiteral("ping"), 7)),
                            QStringLiteral("ping:7")));
    // The host's own calls go to the module end, which has no handler; so do calls on a
    // channel of another name.
    EXPECT_TRUE(repliedNotImplemented(waitFor(host.invokeMethod(QStringLiteral("ping")))));
    // The temporary channel lives until the end of the full expression, so it still exists while
    // the answer is read.
    EXPECT_TRUE(repliedNotImplemented(
        waitFor(MethodChannel(QStringLiteral("a/c"), ChannelSide::Module, registry)
                    .invokeMethod(QStringLiteral("ping")))));
    EXPECT_TRUE(repliedNotImplemented(waitFor(otherChannel.invokeMethod(QStringLiteral("ping")))));
}

TEST(MethodChannel, HandlerSlotFollowsTheNewestChannelAndItsLifetime) {
    MethodChannelRegistry registry;
    MethodChannel caller(QStringLiteral("x"), ChannelSide::Module, registry);
    auto first = std::make_unique<MethodChannel>(QStringLiteral("x"), ChannelSide::Host, registry);
    first->setMethodCallHandler(echo);
    {
        MethodChannel second(QStringLiteral("x"), ChannelSide::Host, registry);
        second.setMethodCallHandler([](MethodCall) -> QCoro::Task<MethodReply> {
            co_return MethodReply::success(QStringLiteral("second"));
        });
        // Destroying the replaced channel must not take the newer handler with it.
        first.reset();
        // The slot belongs to the newest host channel, so the answer must be "second" rather than
        // echo's "m:".
        EXPECT_TRUE(repliedWith(waitFor(caller.invokeMethod(QStringLiteral("m"))),
                                QStringLiteral("second")));
    }
    // The second channel is gone here, which empties the slot; the first one's handler does not
    // come back.
    EXPECT_TRUE(repliedNotImplemented(waitFor(caller.invokeMethod(QStringLiteral("m")))));

    MethodChannel third(QStringLiteral("x"), ChannelSide::Host, registry);
    third.setMethodCallHandler(echo);
    // Setting an empty function clears the slot, and callers then get the same answer as if no
    // handler had been set.
    third.setMethodCallHandler({});
    EXPECT_TRUE(repliedNotImplemented(waitFor(caller.invokeMethod(QStringLiteral("m")))));
}

TEST(MethodChannel, AnswerArrivesWhenTheHandlerReplies) {
    MethodChannelRegistry registry;
    testing::VirtualClock clock;
    // Declared before the channels, like the clock, because the handler refers to both and must
    // not outlive them.
    std::vector<QString> seen;
    MethodChannel host(QStringLiteral("x"), ChannelSide::Host, registry);
    MethodChannel module(QStringLiteral("x"), ChannelSide::Module, registry);
    // A coroutine lambda whose capture is used after its wait: the channel must keep the
    // handler alive for the whole call even when it is replaced meanwhile.
    auto token = std::make_shared<QString>(QStringLiteral("old"));
    // The only strong reference moves into the handler below, so this weak one expires exactly
    // when the last copy of the handler is destroyed.
    const std::weak_ptr<QString> watch = token;
    host.setMethodCallHandler(
        [&clock, &seen, token = std::move(token)](MethodCall call) -> QCoro::Task<MethodReply> {
            seen.push_back(call.method);
            co_await clock.sleep(1'000);
            co_return MethodReply::success(*token);
        });

    auto pending = module.invokeMethod(QStringLiteral("slow"));
    // The handler started at once but has not answered yet.
    EXPECT_EQ(seen, std::vector<QString>{QStringLiteral("slow")});
    EXPECT_FALSE(pending.isReady());

    host.setMethodCallHandler(echo);
    // The slot now holds echo, so only the running call can still own the old handler. A coroutine
    // lambda reaches its captures through the closure object, and reading the token after the wait
    // needs that object alive.
    EXPECT_FALSE(watch.expired());
    clock.advance(1'000);
    ASSERT_TRUE(pending.isReady());
    EXPECT_TRUE(repliedWith(QCoro::waitFor(std::move(pending)), QStringLiteral("old")));
    // Once the answer is out, the call must let go of the handler too, or each replaced one would
    // leak.
    EXPECT_TRUE(watch.expired());
}

TEST(MethodChannel, ThrowingHandlerAnswersAnError) {
    MethodChannelRegistry registry;
    MethodChannel host(QStringLiteral("x"), ChannelSide::Host, registry);
    MethodChannel module(QStringLiteral("x"), ChannelSide::Module, registry);
    host.setMethodCallHandler([](MethodCall) -> QCoro::Task<MethodReply> {
        // The co_return after it is never reached but makes the lambda a coroutine, so the
        // exception travels inside the task instead of leaving the handler's call directly.
        throw std::runtime_error("window gone");
        co_return MethodReply::success();
    });

    const MethodReply reply = waitFor(module.invokeMethod(QStringLiteral("flash")));
    EXPECT_EQ(reply.kind, MethodReply::Kind::Error);
    EXPECT_EQ(reply.errorCode, QStringLiteral("error"));
    EXPECT_EQ(reply.errorMessage, QStringLiteral("window gone"));
}

}  // namespace
}  // namespace varnek
