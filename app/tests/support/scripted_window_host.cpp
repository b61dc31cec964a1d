/*
 * Answers window channel calls from a script and logs them, so a test can set replies or hidden
 * beforehand and read calls afterwards.
 */
#include "support/scripted_window_host.h"

#include <gtest/gtest.h>

#include "platform/window_channel.h"

namespace varnek::testing {

ScriptedWindowHost::ScriptedWindowHost(MethodChannelRegistry& registry)
    : m_channel(QString::fromLatin1(window_channel::kName), ChannelSide::Host, registry) {
    m_channel.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodReply> {
        QString entry = call.method;
        if (call.argument.isValid()) {
            entry += u' ' + call.argument.toString();
        }
        calls.push_back(entry);
        // The lookup uses the bare method name, not the logged entry with its argument. A scripted
        // reply therefore also overrides the hidden flag for isHidden.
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

MethodReply ScriptedWindowHost::send(const char* method) {
    auto pending = m_channel.invokeMethod(QString::fromLatin1(method));
    // The reply is expected without any event loop turn; waitFor then unwraps it.
    EXPECT_TRUE(pending.isReady());
    return QCoro::waitFor(std::move(pending));
}

}  // namespace varnek::testing
