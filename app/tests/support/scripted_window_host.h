#pragma once

#include <QString>

#include <map>
#include <vector>

#include "platform/method_channel.h"

namespace varnek::testing {

// The host end of a real window channel pair: records every call ("method" or "method argument")
// and answers as scripted (a bool success by default; isHidden with the hidden flag).
class ScriptedWindowHost {
public:
    explicit ScriptedWindowHost(MethodChannelRegistry& registry);

    // Calls the module's end as the host's tray menu does.
    MethodReply send(const char* method);
    std::vector<QString> takeCalls() { return std::exchange(calls, {}); }

    bool hidden = false;
    std::map<QString, MethodReply> replies;
    std::vector<QString> calls;

private:
    MethodChannel m_channel;
};

}  // namespace varnek::testing
