#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <utility>

#include <qcoro/qcorotask.h>

namespace varnek {

// One call over a method channel: a method name and one argument (invalid when none is sent).
struct MethodCall {
    QString method;
    QVariant argument;
};

// The answer to a MethodCall: a value, an error envelope, or "not implemented" when the
// receiving end has no handler for the channel or does not know the method.
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;
    QVariant errorDetails;

    static MethodReply success(QVariant value = {});
    static MethodReply error(QString code, QString message, QVariant details = {});
    static MethodReply notImplemented();
};

// The two ends of every channel: the desktop host program and the application module.
enum class ChannelSide { Host, Module };

using MethodCallHandler = std::function<QCoro::Task<MethodReply>(MethodCall)>;

class MethodChannel;

// Where both ends of a channel meet by name, so that host and module never include each
// other's headers. Everything runs on the UI thread; there are no locks.
class MethodChannelRegistry {
public:
    // The registry of the running program; tests make their own.
    static MethodChannelRegistry& global();

    // Hands the call to the handler installed at the `to` end of the channel and answers its
    // reply; "not implemented" when that end has no handler.
    QCoro::Task<MethodReply> deliver(QString channel, ChannelSide to, MethodCall call);

private:
    friend class MethodChannel;

    struct Endpoint {
        const MethodChannel* owner = nullptr;
        MethodCallHandler handler;
    };
    using Key = std::pair<QString, ChannelSide>;

    void install(const MethodChannel& owner, MethodCallHandler handler);
    void uninstall(const MethodChannel& owner);

    std::map<Key, Endpoint> m_endpoints;
};

// One end of a named channel. Calls made here reach the handler of the other end; calls from
// the other end reach the handler set here. Each end holds one handler: the channel object
// that set it last owns it, and destroying that object removes it.
class MethodChannel {
public:
    MethodChannel(QString name, ChannelSide side,
                  MethodChannelRegistry& registry = MethodChannelRegistry::global());
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const QString& name() const { return m_name; }
    ChannelSide side() const { return m_side; }

    // Installs the handler for calls arriving at this end; an empty handler removes it.
    void setMethodCallHandler(MethodCallHandler handler);

    // The handler of the other end starts at once; the answer arrives when it has replied.
    // A handler that throws answers an error with code "error" and the exception's text.
    QCoro::Task<MethodReply> invokeMethod(QString method, QVariant argument = {}) const;

private:
    QString m_name;
    ChannelSide m_side;
    MethodChannelRegistry& m_registry;
};

}  // namespace varnek
