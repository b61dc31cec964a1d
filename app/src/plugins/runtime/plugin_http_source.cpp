/*
 * Performs one plugin request as a loop of single hops under one shared time limit. Each hop has
 * its URL checked against the permissions and is built afresh from the original request; a
 * redirect changes the URL and perhaps the method and goes round again, while a 2xx answer has its
 * body read up to the payload cap. The timer spans the hops and ends the work by destroying the
 * object given to the client as the request's scope.
 */
#include "plugins/runtime/plugin_http_source.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <memory>

#include "clock/clock.h"
#include "net/http_client.h"
#include "net/http_errors.h"

namespace varnek::plugin_http_source {

namespace {

const QString kHostNotAllowed = QStringLiteral("目标主机不在白名单内");

void checkTarget(const QUrl& url, const PluginPermissions& permissions) {
    const QString scheme = url.scheme().toLower();
    if ((scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        !permissions.allowsHost(url.host())) {
        throw PluginTransportError(kHostNotAllowed);
    }
}

// A line break inside a name or value would end that header on the wire and begin another.
bool holdsLineBreakOrNul(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(u'\0'));
}

PreparedRequest prepared(const PluginHttpRequest& request, const QUrl& url, bool post) {
    PreparedRequest prepared;
    prepared.method = post ? "POST" : "GET";
    prepared.url = url;
    for (const auto& [name, value] : request.headers) {
        if (holdsLineBreakOrNul(name) || holdsLineBreakOrNul(value)) {
            throw PluginTransportError(QStringLiteral("请求头含非法字符"));
        }
        prepared.headers.append({name.toUtf8(), value.toUtf8()});
    }
    if (post) {
        prepared.body = request.body.toUtf8();
    }
    return prepared;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The total is tested after each block, so a body of exactly the cap passes. The body is held by
// reference across the awaits and must outlive them; fetch() keeps it in its response.
QCoro::Task<QByteArray> readCapped(ByteStream& body) {
    QByteArray bytes;
    while (std::optional<QByteArray> block = co_await body.next()) {
        bytes += *block;
        if (bytes.size() > kMaxPluginPayloadBytes) {
            body.cancel();
            throw PluginTransportError(QStringLiteral("响应超过 1 MB 上限"));
        }
    }
    co_return bytes;
}

}  // namespace

QCoro::Task<PluginPayload> fetch(HttpClient& client, Clock& clock, PluginHttpRequest request,
                                 PluginPermissions permissions) {
    // 0 or a negative number gives 1000 ms, and 300 gives 60000 ms.
    const qint64 timeoutMs = std::clamp<qint64>(request.timeoutSeconds, 1, 60) * 1000;
    // Losing the scope aborts the request and its body: that is the time-out.
    auto scope = std::make_unique<QObject>();
    // The timer's handler refers to this flag and to the scope, so both are declared before the
    // timer and outlive it.
    bool timedOut = false;
    const std::unique_ptr<ClockTimer> timer = clock.createTimer();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &ClockTimer::timeout, timer.get(), [&scope, &timedOut] {
        timedOut = true;
        scope.reset();
    });
    timer->start(timeoutMs);

    QUrl url = request.url;
    bool post = request.post;
    // Reads url when called, so the message names the hop under way rather than the first address.
    const auto timeoutError = [&] {
        return PluginTransportError(QStringLiteral("请求超时（%1 秒）：%2")
                                        .arg(timeoutMs / 1000)
                                        .arg(url.toDisplayString()));
    };
    try {
        for (int redirects = 0;; ++redirects) {
            checkTarget(url, permissions);
            StreamedResponse response =
                co_await client.send(prepared(request, url, post), scope.get());
            const std::optional<QString> location = response.header(QStringLiteral("location"));
            if (isRedirect(response.statusCode) && location) {
                response.body->cancel();
                // The counter runs from 0 to 5, so at most six requests are sent; a redirect in
                // answer to the sixth throws.
                if (redirects == kMaxPluginRedirects) {
                    throw PluginTransportError(
                        QStringLiteral("重定向次数过多：%1").arg(request.url.toDisplayString()));
                }
                url = url.resolved(QUrl(*location));
                // POST survives only 307 and 308. Once the method is GET it stays GET, and
                // prepared() then leaves the body out.
                post = post && response.statusCode != 303 && response.statusCode > 302;
                continue;
            }
            // A redirect status without a location header also ends here, as an HTTP error.
            if (response.statusCode < 200 || response.statusCode > 299) {
                response.body->cancel();
                throw PluginTransportError(QStringLiteral("HTTP %1：%2")
                                               .arg(response.statusCode)
                                               .arg(url.toDisplayString()));
            }
            const QByteArray bytes = co_await readCapped(*response.body);
            if (timedOut) {
                throw timeoutError();  // an aborted body may end early instead of failing
            }
            co_return PluginPayload{QString::fromUtf8(bytes), bytes.size()};
        }
    } catch (const HttpRequestError& error) {
        // The time-out arrives here as an aborted request, so the flag decides which error is
        // told.
        if (timedOut) {
            throw timeoutError();
        }
        throw PluginTransportError(
            QStringLiteral("%1：%2").arg(error.message(), url.toDisplayString()));
    }
}

}  // namespace varnek::plugin_http_source
