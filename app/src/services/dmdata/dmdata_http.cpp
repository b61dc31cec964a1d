/*
 * Sends one DMDATA request and collects its whole answer under a size and a time limit, and
 * encodes form fields. exchange owns the scope object the request is tied to, so leaving it by
 * result or by exception ends the request too.
 */
#include "services/dmdata/dmdata_http.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

#include "clock/clock.h"
#include "net/http_errors.h"
#include "services/feed/feed_limits.h"

namespace varnek::dmdata_http {

namespace {

QCoro::Task<DmdataAnswer> dmdataReadAnswer(HttpClient& client, PreparedRequest request,
                                           QPointer<QObject> scope) {
    // Copied for the error below, since the request is moved away on the next line.
    const QUrl url = request.url;
    StreamedResponse response = co_await client.send(std::move(request), scope.data());
    DmdataAnswer answer{response.statusCode, {}};
    while (const std::optional<QByteArray> block = co_await response.body->next()) {
        answer.body += *block;
        // Checked after each block, so the body exceeds the limit by at most one block before the
        // transfer is cancelled.
        if (answer.body.size() > kMaxBodyBytes) {
            response.body->cancel();
            throw HttpRequestError(QStringLiteral("DMDATA answer too large"), url);
        }
    }
    co_return answer;
}

}  // namespace

QCoro::Task<DmdataAnswer> exchange(HttpClient& client, Clock& clock, PreparedRequest request,
                                   qint64 limitMs) {
    // Destroying the scope aborts whatever the request still has on the wire.
    const std::unique_ptr<QObject> scope = std::make_unique<QObject>();
    // Built before the request is moved. It names only the path, without the query, and whole
    // seconds: 1'500 ms reads as 1 s.
    const QString message = QStringLiteral("%1 %2 timed out after %3 s")
                                .arg(QString::fromLatin1(request.method), request.url.path())
                                .arg(limitMs / 1000);
    const QPointer<QObject> abortScope(scope.get());
    QCoro::Task<DmdataAnswer> work = dmdataReadAnswer(client, std::move(request), abortScope);
    DmdataAnswer answer = co_await feed_limits::within(clock, limitMs, message, std::move(work));
    co_return answer;
}

QByteArray formBody(const QList<QPair<QString, QString>>& fields) {
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) {
            body += '&';
        }
        // Encoding keeps separators inside a value apart from the real ones: "a&b" becomes
        // "a%26b".
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

}  // namespace varnek::dmdata_http
