#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include "async/deferred.h"
#include "config/app_version.h"
#include "config/device_id_service.h"
#include "net/http_client.h"

namespace varnek {

class Clock;

// What one call of the makers' JSON service sends besides its path.
struct CloudCall {
    QByteArray method = "GET";
    // Sent as JSON in the given member order.
    std::optional<nlohmann::ordered_json> body;
    QList<QPair<QString, QString>> query;
    std::optional<QString> token;
};

// The one client of the makers' JSON service. Every failure reaches the caller
// as CloudError; nothing is retried and nothing is logged here, so callers
// decide what a failure means.
class CloudApi : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kCallLimitMs = 7'000;
    static constexpr qsizetype kMaxAnswerBytes = 262'144;
    static constexpr const char* kPlatform = "windows";
    static constexpr int kBuildNumber = AppVersion::kBuildNumber;
    static constexpr const char* kFeedMediaType = "application/vnd.varnek.feed.v2";
    static constexpr const char* kFeedCapabilities = "catalog-sources-v1";

    // base: an absolute https address without a path. The client is closed
    // when this goes.
    CloudApi(Clock& clock, QUrl base, std::unique_ptr<HttpClient> client,
             std::shared_ptr<const DeviceIdService> identities, QObject* parent = nullptr);
    ~CloudApi() override;

    // The installation's identity, loaded on first use and shared by every caller.
    QCoro::Task<DeviceIdentity> identity();

    // One request to a percent-encoded path; its JSON object answer. Fails only with CloudError,
    // within 7 s. While context is given, destroying it ends the call at once: the reply is aborted
    // and the call fails "network", so a call never outlives the object it was made for. A server
    // whose certificate is refused fails "insecure_connection".
    QCoro::Task<nlohmann::json> request(const QString& path, CloudCall call = {},
                                        QObject* context = nullptr);
    // Requests started and not over yet.
    int callsUnderWay() const { return m_callsUnderWay; }

    // The service's origin; its host also names the feed stream in stream proofs.
    const QUrl& base() const { return m_base; }

    // The feed's two requests go over the feed's own client, and their time
    // limits are the feed's: transport failures arrive as the client's
    // errors, refusals as CloudError. While abortScope is given, destroying it
    // aborts the request (and the stream's body).
    // The challenge of one stream; scope none for the catalogue, input the
    // JSON text of a parameterised query.
    QCoro::Task<nlohmann::json> feedChallenge(HttpClient& client, QString token,
                                              std::optional<QString> input,
                                              std::optional<QString> scope,
                                              QObject* abortScope = nullptr);
    // Opens a feed stream: an answer of status 200 and the feed's media type,
    // whose body is still to be read. Another 2xx status fails "network", another
    // media type "feed_protocol".
    QCoro::Task<StreamedResponse> openFeed(HttpClient& client, QString token,
                                           nlohmann::ordered_json body,
                                           QObject* abortScope = nullptr);

private:
    QCoro::Task<void> runCall(QPointer<QObject> scope,
                              std::shared_ptr<Deferred<nlohmann::json>> outcome, QString path,
                              CloudCall call);
    QCoro::Task<nlohmann::json> send(QPointer<QObject> scope, const QString& path,
                                     const CloudCall& call);
    QCoro::Task<PreparedRequest> buildRequest(
        const QString& path, const CloudCall& call,
        const QString& platform = QString::fromLatin1(kPlatform));
    QCoro::Task<nlohmann::json> readJson(StreamedResponse& response) const;

    Clock& m_clock;
    QUrl m_base;
    std::unique_ptr<HttpClient> m_client;
    std::shared_ptr<const DeviceIdService> m_identities;
    std::shared_ptr<Deferred<DeviceIdentity>> m_identity;
    int m_callsUnderWay = 0;
};

}  // namespace varnek
