/*
 * Routes method calls between the two ends of a named channel through a registry keyed by name and
 * side. A channel installs its handler under its own side and sends its calls to the opposite one,
 * where deliver() looks the handler up, awaits it and turns a standard exception into an error
 * reply. The registry is held by reference and used in the channel's destructor, so it must
 * outlive its channels.
 */
#include "platform/method_channel.h"

#include <exception>

namespace varnek {

MethodReply MethodReply::success(QVariant value) {
    MethodReply reply;
    reply.kind = Kind::Success;
    reply.value = std::move(value);
    return reply;
}

MethodReply MethodReply::error(QString code, QString message, QVariant details) {
    MethodReply reply;
    reply.kind = Kind::Error;
    reply.errorCode = std::move(code);
    reply.errorMessage = std::move(message);
    reply.errorDetails = std::move(details);
    return reply;
}

// A default-made reply already has the kind NotImplemented.
MethodReply MethodReply::notImplemented() {
    return {};
}

MethodChannelRegistry& MethodChannelRegistry::global() {
    static MethodChannelRegistry registry;
    return registry;
}

// The parameters are taken by value because they live in the coroutine's frame while the caller
// may have moved on. The endpoint map is read only before the handler is awaited, so handlers may
// install or remove ends meanwhile.
QCoro::Task<MethodReply> MethodChannelRegistry::deliver(QString channel, ChannelSide to,
                                                        MethodCall call) {
    const auto found = m_endpoints.find(Key{channel, to});
    if (found == m_endpoints.end()) {
        co_return MethodReply::notImplemented();
    }
    // A copy, so that the handler (and what it captured) outlives its own coroutine even when
    // the end is replaced or removed while the call is still running.
    const MethodCallHandler handler = found->second.handler;
    try {
        // Awaited inside the try, so that an exception thrown after the handler has suspended is
        // caught too, not just one from its start.
        co_return co_await handler(std::move(call));
    } catch (const std::exception& error) {
        co_return MethodReply::error(QStringLiteral("error"), QString::fromUtf8(error.what()));
    }
}

void MethodChannelRegistry::install(const MethodChannel& owner, MethodCallHandler handler) {
    // Replaces whatever another channel object set for this end; the last one to install is the
    // owner.
    m_endpoints[Key{owner.name(), owner.side()}] = Endpoint{&owner, std::move(handler)};
}

void MethodChannelRegistry::uninstall(const MethodChannel& owner) {
    const auto found = m_endpoints.find(Key{owner.name(), owner.side()});
    // If A and then B set a handler for the same end, destroying A must leave B's in place, hence
    // the owner check.
    if (found != m_endpoints.end() && found->second.owner == &owner) {
        m_endpoints.erase(found);
    }
}

MethodChannel::MethodChannel(QString name, ChannelSide side, MethodChannelRegistry& registry)
    : m_name(std::move(name)), m_side(side), m_registry(registry) {}

MethodChannel::~MethodChannel() {
    m_registry.uninstall(*this);
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    if (handler) {
        m_registry.install(*this, std::move(handler));
    } else {
        m_registry.uninstall(*this);
    }
}

QCoro::Task<MethodReply> MethodChannel::invokeMethod(QString method, QVariant argument) const {
    const ChannelSide otherSide =
        m_side == ChannelSide::Host ? ChannelSide::Module : ChannelSide::Host;
    // Not a coroutine itself: the task holds its own copy of the name, so this channel may go
    // while the call runs.
    return m_registry.deliver(m_name, otherSide,
                              MethodCall{std::move(method), std::move(argument)});
}

}  // namespace varnek
