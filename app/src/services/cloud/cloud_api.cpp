/*
 * Sends calls to the cloud service and gives each request its device headers. An ordinary call
 * goes through request, which races runCall against a time limit and the life of a scope object;
 * runCall calls send, which builds the request, sends it and reads the JSON. feedChallenge and
 * openFeed share the request builder and answer reader, but use the caller's client and skip that
 * race. After a wait, an AliveGuard is checked before members are used again, since this object
 * may have been destroyed meanwhile.
 */
#include "services/cloud/cloud_api.h"

#include <QPointer>
#include <QUrlQuery>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "net/http_errors.h"
#include "services/cloud/cloud_answer.h"
#include "services/cloud/cloud_error.h"

namespace varnek {

namespace {

// A free function that holds both ends by shared pointer, so a load under way can finish and wake
// its waiters after the CloudApi is gone.
QCoro::Task<void> loadIdentity(std::shared_ptr<const DeviceIdService> identities,
                               std::shared_ptr<Deferred<DeviceIdentity>> into) {
    try {
        into->resolve(co_await identities->load());
    } catch (...) {
        into->fail(std::current_exception());
    }
}

}  // namespace

CloudApi::CloudApi(Clock& clock, QUrl base, std::unique_ptr<HttpClient> client,
                   std::shared_ptr<const DeviceIdService> identities, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_base(std::move(base)),
      m_client(std::move(client)),
      m_identities(std::move(identities)) {}

CloudApi::~CloudApi() {
    m_client->close();
}

// The first caller stores the Deferred before the load starts, so callers arriving meanwhile wait
// on that one and start no second load.
QCoro::Task<DeviceIdentity> CloudApi::identity() {
    if (!m_identity) {
        m_identity = Deferred<DeviceIdentity>::create();
        startUnawaited(QStringLiteral("cloud api: load identity"),
                       loadIdentity(m_identities, m_identity));
    }
    // The result outlives this object for callers already waiting.
    const std::shared_ptr<Deferred<DeviceIdentity>> identity = m_identity;
    co_return co_await identity->wait();
}

// Gives the call one outcome that three events compete to settle: the end of runCall, the
// destruction of the scope and the time limit. The frame then cleans up and returns the answer or
// throws the failure.
QCoro::Task<nlohmann::json> CloudApi::request(const QString& path, CloudCall call,
                                              QObject* context) {
    const AliveGuard alive(this);
    ++m_callsUnderWay;
    // Destroying the scope aborts whatever the call still has on the wire and ends the wait;
    // it goes with the context, or with this client.
    const QPointer<QObject> scope = new QObject(context != nullptr ? context : this);
    const auto outcome = Deferred<nlohmann::json>::create();
    connect(scope.data(), &QObject::destroyed, [outcome] {
        outcome->fail(std::make_exception_ptr(CloudError(QStringLiteral("network"))));
    });
    // The limit lives in this frame, which waits for the outcome either way.
    const std::unique_ptr<ClockTimer> limit = m_clock.createTimer();
    limit->setSingleShot(true);
    connect(limit.get(), &ClockTimer::timeout, limit.get(), [outcome] {
        outcome->fail(std::make_exception_ptr(CloudError(QStringLiteral("network"))));
    });
    limit->start(kCallLimitMs);
    startUnawaited(QStringLiteral("cloud api: run call"),
                   runCall(scope, outcome, path, std::move(call)));

    // The failure is kept and rethrown later so that the scope and the count are cleaned up on
    // both paths.
    std::exception_ptr failure;
    nlohmann::json answer;
    try {
        answer = co_await outcome->wait();
    } catch (...) {
        failure = std::current_exception();
    }
    // After the time limit, this is what aborts a transfer still running. When the scope has
    // already gone with its parent, the QPointer is null and the delete does nothing.
    delete scope.data();
    if (alive) {
        --m_callsUnderWay;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return answer;
}

// Takes its arguments by value because it can outlast request, which ends at the time limit while
// this may still be waiting. A CloudError passes unchanged, a TlsError becomes
// "insecure_connection" and the rest become "network".
QCoro::Task<void> CloudApi::runCall(QPointer<QObject> scope,
                                    std::shared_ptr<Deferred<nlohmann::json>> outcome, QString path,
                                    CloudCall call) {
    try {
        outcome->resolve(co_await send(scope, path, call));
    } catch (const CloudError&) {
        outcome->fail(std::current_exception());
    } catch (const TlsError&) {
        outcome->fail(std::make_exception_ptr(CloudError(QStringLiteral("insecure_connection"))));
    } catch (...) {
        outcome->fail(std::make_exception_ptr(CloudError(QStringLiteral("network"))));
    }
}

QCoro::Task<nlohmann::json> CloudApi::send(QPointer<QObject> scope, const QString& path,
                                           const CloudCall& call) {
    const AliveGuard alive(this);
    PreparedRequest request = co_await buildRequest(path, call);
    // Building may wait for the identity; by now this client or the scope can be gone, and
    // m_client must not be touched then.
    if (!alive || !scope) {
        throw CloudError(QStringLiteral("network"));
    }
    StreamedResponse response = co_await m_client->send(std::move(request), scope);
    if (!alive || !scope) {
        throw CloudError(QStringLiteral("network"));
    }
    co_return co_await readJson(response);
}

// Does not run through request: the call is not counted in m_callsUnderWay, has no kCallLimitMs,
// and errors of the client reach the caller untranslated. The client is held by reference and must
// live until the call ends.
QCoro::Task<nlohmann::json> CloudApi::feedChallenge(HttpClient& client, QString token,
                                                    std::optional<QString> input,
                                                    std::optional<QString> scope,
                                                    QObject* abortScope) {
    CloudCall call;
    call.method = "POST";
    call.token = std::move(token);
    if (scope) {
        call.query = {{QStringLiteral("scope"), *scope}};
    }
    if (input) {
        // The query's JSON text travels as a string, exactly as it was hashed.
        call.body = nlohmann::ordered_json{{"input", input->toStdString()}};
    }
    const AliveGuard alive(this);
    PreparedRequest request = co_await buildRequest(QStringLiteral("/v2/feeds/challenge"), call);
    StreamedResponse response = co_await client.send(std::move(request), abortScope);
    if (!alive) {
        throw CloudError(QStringLiteral("network"));
    }
    co_return co_await readJson(response);
}

QCoro::Task<StreamedResponse> CloudApi::openFeed(HttpClient& client, QString token,
                                                 nlohmann::ordered_json body, QObject* abortScope) {
    CloudCall call;
    call.method = "POST";
    call.token = std::move(token);
    call.body = std::move(body);
    const AliveGuard alive(this);
    PreparedRequest request = co_await buildRequest(QStringLiteral("/v2/feeds/stream"), call);
    // buildRequest has set Accept to plain JSON; the value is replaced in place, as appending
    // would send the header twice.
    for (auto& [name, value] : request.headers) {
        if (name == "Accept") {
            value = kFeedMediaType;
        }
    }
    request.headers.append(
        qMakePair(QByteArray("X-Varnek-Feed-Capabilities"), QByteArray(kFeedCapabilities)));
    StreamedResponse response = co_await client.send(std::move(request), abortScope);
    if (!alive) {
        throw CloudError(QStringLiteral("network"));
    }
    if (response.statusCode != 200) {
        // For a refusal readJson throws the CloudError itself. The throw after it covers the other
        // 2xx codes: a 202 with a JSON object decodes without error but is no stream.
        co_await readJson(response);
        throw CloudError(QStringLiteral("network"));
    }
    const QString contentType = response.header(QStringLiteral("content-type")).value_or(QString());
    // Only the part before the first semicolon counts, so parameters such as a charset do not
    // matter; a missing header compares as an empty string.
    if (contentType.section(QLatin1Char(';'), 0, 0).trimmed() != QLatin1String(kFeedMediaType)) {
        response.body->cancel();
        throw CloudError(QStringLiteral("feed_protocol"));
    }
    co_return response;
}

QCoro::Task<PreparedRequest> CloudApi::buildRequest(const QString& path, const CloudCall& call,
                                                    const QString& platform) {
    const AliveGuard alive(this);
    const DeviceIdentity device = co_await identity();
    if (!alive) {
        throw CloudError(QStringLiteral("network"));
    }
    PreparedRequest request;
    request.method = call.method;
    request.url = m_base;
    // Paths come percent-encoded: an id from the service is one encoded segment, whose "%2F"
    // must reach the service as it stands.
    request.url.setPath(path, QUrl::TolerantMode);
    if (call.query.isEmpty()) {
        // A null string removes the query altogether, so one carried by m_base does not reach the
        // request and no bare "?" is left.
        request.url.setQuery(QString());
    } else {
        QUrlQuery query;
        query.setQueryItems(call.query);
        request.url.setQuery(query);
    }
    request.headers = {
        {"Accept", "application/json"},
        {"X-Varnek-Device", device.deviceId.toUtf8()},
        {"X-Varnek-Platform", platform.toUtf8()},
        {"X-Varnek-Build", QByteArray::number(kBuildNumber)},
    };
    if (call.token) {
        request.headers.append(
            qMakePair(QByteArray("Authorization"), "Bearer " + call.token->toUtf8()));
    }
    if (call.body) {
        request.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
        request.body = QByteArray::fromStdString(call.body->dump());
    }
    co_return request;
}

// Collects the body until next() gives no block, then lets cloud_answer::decode judge status and
// bytes together, so refusals leave here as CloudError.
QCoro::Task<nlohmann::json> CloudApi::readJson(StreamedResponse& response) const {
    const AliveGuard alive(this);
    QByteArray bytes;
    while (const std::optional<QByteArray> block = co_await response.body->next()) {
        bytes += *block;
        // Checked after each block, so the buffer passes the limit by at most one block. An
        // oversized refusal ends as "network" too, whatever its status.
        if (bytes.size() > kMaxAnswerBytes) {
            response.body->cancel();
            throw CloudError(QStringLiteral("network"));
        }
    }
    // The decode call reads m_clock through this object, so the check has to come first.
    if (!alive) {
        throw CloudError(QStringLiteral("network"));
    }
    co_return cloud_answer::decode(response.statusCode, bytes,
                                   response.header(QStringLiteral("retry-after")), m_clock.nowMs());
}

}  // namespace varnek
