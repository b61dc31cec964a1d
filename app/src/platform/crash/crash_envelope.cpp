/*
 * Builds what goes over the wire for a crash report: the endpoint and authentication header taken
 * from a DSN, and the envelope text made from one event and the scope of the process. build first
 * turns event and scope into JSON through eventJson, then frames that payload with two header
 * lines. Nothing is kept between calls, so a caller that shares a scope among threads has to hold
 * its own lock while build reads it.
 */
#include "platform/crash/crash_envelope.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include "clock/iso_time.h"

namespace varnek {

namespace {

using Json = nlohmann::ordered_json;

constexpr auto kClientName = "varnek-crash/1";

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Walks the list from its end to turn the order round. An address of 4096 is written as "0x1000";
// an unknown function or module leaves its key out instead of sending an empty string.
Json framesJson(const std::vector<stack_trace::StackFrame>& frames) {
    // The service reads frames outermost first.
    Json list = Json::array();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        Json frame{{"instruction_addr", "0x" + QString::number(it->address, 16).toStdString()}};
        if (!it->function.isEmpty()) {
            frame["function"] = utf8(it->function);
        }
        if (!it->module.isEmpty()) {
            frame["package"] = utf8(it->module);
        }
        list.push_back(std::move(frame));
    }
    return Json{{"frames", std::move(list)}};
}

// Empty logger and message are left out, while tags and breadcrumbs are written even when they
// hold nothing.
Json eventJson(const CrashEvent& event, const CrashScope& scope, const QString& eventId,
               qint64 timestampMs) {
    Json json{
        {"event_id", utf8(eventId)},
        {"timestamp", utf8(iso_time::format(timestampMs))},
        {"platform", "native"},
        {"level", event.level == CrashLevel::Fatal ? "fatal" : "error"},
        {"release", utf8(scope.release)},
        {"environment", utf8(scope.environment)},
    };
    if (!event.logger.isEmpty()) {
        json["logger"] = utf8(event.logger);
    }
    if (!event.message.isEmpty()) {
        json["message"] = Json{{"formatted", utf8(event.message)}};
    }
    // The stack goes to one place only: inside the exception when there is one, else at the top
    // level of the event. "handled" is false for every exception, also for one that was caught and
    // passed in.
    if (event.exception) {
        json["exception"] =
            Json{{"values", Json::array({Json{
                                {"type", utf8(event.exception->type)},
                                {"value", utf8(event.exception->value)},
                                {"mechanism", Json{{"type", utf8(event.exception->mechanism)},
                                                   {"handled", false}}},
                                {"stacktrace", framesJson(event.frames)},
                            }})}};
    } else if (!event.frames.empty()) {
        json["stacktrace"] = framesJson(event.frames);
    }
    Json tags = Json::object();
    for (const auto& [key, value] : scope.tags) {
        tags[utf8(key)] = utf8(value);
    }
    json["tags"] = std::move(tags);
    Json crumbs = Json::array();
    for (const CrashBreadcrumb& crumb : scope.breadcrumbs) {
        crumbs.push_back(Json{{"timestamp", utf8(iso_time::format(crumb.timestampMs))},
                              {"category", utf8(crumb.category)},
                              {"level", utf8(crumb.level)},
                              {"message", utf8(crumb.message)}});
    }
    json["breadcrumbs"] = Json{{"values", std::move(crumbs)}};
    return json;
}

}  // namespace

// Takes the user name as the key and an all-digit path as the project, so "/42" becomes
// "/api/42/envelope/". A path with further segments or a trailing slash is turned down, as is a
// DSN without a key or host.
std::optional<CrashEndpoint> CrashEndpoint::fromDsn(const QString& dsn) {
    static const QRegularExpression projectPath(QStringLiteral("^/(\\d+)$"));
    const QUrl url(dsn.trimmed(), QUrl::StrictMode);
    const bool knownScheme =
        url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    const QRegularExpressionMatch project = projectPath.match(url.path());
    if (!url.isValid() || !knownScheme || url.userName().isEmpty() || url.host().isEmpty() ||
        !project.hasMatch()) {
        return std::nullopt;
    }
    // The target is put together from single parts, so the key does not end up in the URL; it
    // travels in the auth header. A DSN without a port yields -1, which leaves the port unset here
    // too.
    QUrl target;
    target.setScheme(url.scheme());
    target.setHost(url.host());
    target.setPort(url.port());
    target.setPath(QStringLiteral("/api/%1/envelope/").arg(project.captured(1)));
    const QByteArray auth = QByteArrayLiteral("Sentry sentry_version=7, sentry_client=") +
                            kClientName + ", sentry_key=" + url.userName().toUtf8();
    return CrashEndpoint{.dsn = dsn.trimmed(), .url = target, .auth = auth};
}

namespace crash_envelope {

QString levelOf(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return QStringLiteral("debug");
        case QtInfoMsg:
            return QStringLiteral("info");
        case QtWarningMsg:
            return QStringLiteral("warning");
        case QtCriticalMsg:
            return QStringLiteral("error");
        case QtFatalMsg:
            return QStringLiteral("fatal");
    }
    // Reached only by a value that matches none of the cases.
    return QStringLiteral("error");
}

QByteArray build(const CrashEvent& event, const CrashScope& scope, const QString& eventId,
                 qint64 timestampMs, const QString& dsn) {
    // A crash path must not throw over an odd byte in a message.
    constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
    // The payload is serialised before the item header because that header states its length,
    // counted in UTF-8 bytes and without the closing newline. An indent of -1 keeps the JSON on
    // one line, and line breaks inside a message come out escaped, so they cannot break the line
    // framing.
    const std::string payload =
        eventJson(event, scope, eventId, timestampMs).dump(-1, ' ', false, kReplace);
    const Json header{{"event_id", utf8(eventId)}, {"dsn", utf8(dsn)}};
    // Holds only fixed ASCII text and a number, so its dump below needs no replacement of odd
    // bytes.
    const Json item{
        {"type", "event"}, {"length", payload.size()}, {"content_type", "application/json"}};
    const std::string text =
        header.dump(-1, ' ', false, kReplace) + '\n' + item.dump() + '\n' + payload + '\n';
    return QByteArray::fromStdString(text);
}

}  // namespace crash_envelope

}  // namespace varnek
