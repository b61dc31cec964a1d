#include "support/feed/standin_feed_session.h"

#include <QProcessEnvironment>

#include <algorithm>
#include <stdexcept>

#include "config/device_id_service.h"
#include "crypto/ed25519_key_pair.h"
#include "net/network_http_client.h"
#include "services/feed/catalog_encoding.h"
#include "services/feed/catalog_feed_client.h"
#include "support/servers/standin_server.h"
#include "support/task_wait.h"

namespace varnek::testing {
namespace {

// Takes the task by reference, so callers keep it in a named variable. Throws when the wait gives
// up, with the step's name in the message.
template <typename T>
T finished(QCoro::Task<T>& task, const char* what) {
    if (!waitUntilReady(task)) {
        throw std::runtime_error(std::string(what) + ": no answer from the stand-in");
    }
    return resultOf(task);
}

}  // namespace

StandinFeedSession::StandinFeedSession(StandinServer& standin, Clock& clock) : m_clock(clock) {
    // Starts empty instead of copying the process environment, so variables set on the host cannot
    // change the endpoints.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("VARNEK_SERVICE_BASE"), standin.baseUrl().toString());
    environment.insert(QStringLiteral("VARNEK_FEED_KEY"), standin.serverKey());
    environment.insert(QStringLiteral("VARNEK_EXTRA_CA"), standin.caPemPath());
    m_endpoints = ServiceEndpoints::fromEnvironment(environment);
    auto identities = std::make_shared<DeviceIdService>(
        clock, m_dir.filePath(QStringLiteral("data")),
        []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("standin-test"); },
        [] { return QStringLiteral("standin-host"); });
    m_api = std::make_unique<CloudApi>(
        clock, m_endpoints.serviceBase,
        std::make_unique<NetworkHttpClient>(m_endpoints.tlsConfiguration()), identities);
    // Must exist before the login, whose body sends the public half; catalogFeed() later hands out
    // this same pair.
    m_key = std::make_shared<const Ed25519KeyPair>(Ed25519KeyPair::generate());

    // The login needs the id from this answer, so the captcha request has to complete first.
    auto captchaTask = m_api->request(QStringLiteral("/v1/accounts/captcha"));
    const nlohmann::json captcha = finished(captchaTask, "captcha");
    const nlohmann::json& account = standin.demoAccount();
    nlohmann::ordered_json body{
        {"username", account.at("user")},
        {"password", account.at("password")},
        {"captchaId", captcha.at("id")},
        {"captchaCode", account.at("captcha")},
        {"rememberDays", 7},
        {"feedKey", catalogBase64(m_key->publicKey()).toStdString()},
    };
    CloudCall login;
    login.method = "POST";
    login.body = std::move(body);
    auto loginTask = m_api->request(QStringLiteral("/v1/accounts/login"), std::move(login));
    const nlohmann::json session = finished(loginTask, "login");
    m_token = QString::fromStdString(session.at("token").get<std::string>());
}

StandinFeedSession::~StandinFeedSession() = default;

// The caller owns the feed. The key is captured by shared pointer, but the token is read through
// this session at the time of each call.
std::unique_ptr<CatalogFeed> StandinFeedSession::catalogFeed(SharedPeerCache* peers) {
    const std::shared_ptr<const Ed25519KeyPair> key = m_key;
    auto feed = std::make_unique<CatalogFeedClient>(
        *m_api, m_clock, m_endpoints,
        [key]() -> QCoro::Task<std::shared_ptr<const Ed25519KeyPair>> { co_return key; },
        [this] { return m_token; }, peers);
    // A QPointer only watches: it turns null when the caller destroys the feed, without keeping it
    // alive.
    m_feeds.emplace_back(feed.get());
    return feed;
}

// Also true when no feed has been made yet, as the list is then empty.
bool StandinFeedSession::feedsGone() const {
    return std::all_of(m_feeds.begin(), m_feeds.end(),
                       [](const QPointer<QObject>& feed) { return feed.isNull(); });
}

}  // namespace varnek::testing
