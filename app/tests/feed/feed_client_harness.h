#pragma once

#include <QCoreApplication>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "config/device_id_service.h"
#include "crypto/ed25519_key_pair.h"
#include "net/network_http_client.h"
#include "services/cloud/cloud_api.h"
#include "services/cloud/cloud_error.h"
#include "services/feed/catalog_encoding.h"
#include "services/feed/catalog_feed_client.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/servers/standin_server.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// A stream read on demand: it pulls only while a test waits for items, so
// between waits it rests at an item and can be dropped like a consumer would.
template <typename T>
class StreamReader {
public:
    explicit StreamReader(QCoro::AsyncGenerator<T> stream) : m_stream(std::move(stream)) {}
    // A stream dropped while it waits would later be resumed from freed memory;
    // a test that stops early (a failed assertion) loses the stream instead.
    ~StreamReader() {
        if (m_pulling) {
            new QCoro::AsyncGenerator<T>(std::move(m_stream));
            ADD_FAILURE() << "a stream was dropped while it was being read";
        }
    }

    // Reads until `count` items have come in all, or the stream ended; false
    // when neither happened within the real time given.
    bool readUntil(size_t count, int timeoutMs = kEventuallyMs) {
        m_target = count;
        if (!m_pulling && !finished && items.size() < count) {
            m_pulling = true;
            pull();
        }
        return QTest::qWaitFor([&] { return finished || items.size() >= count; }, timeoutMs);
    }
    bool readToEnd(int timeoutMs = kEventuallyMs) { return readUntil(size_t(-1), timeoutMs); }

    // The CloudError code it failed with; empty when it did not fail that way.
    QString cloudError() const {
        try {
            if (error) {
                std::rethrow_exception(error);
            }
        } catch (const CloudError& failure) {
            return failure.error;
        } catch (...) {
        }
        return {};
    }
    std::string failure() const {
        try {
            if (error) {
                std::rethrow_exception(error);
            }
        } catch (const std::exception& failure) {
            return failure.what();
        }
        return "none";
    }

    std::vector<T> items;
    std::exception_ptr error;
    bool finished = false;

private:
    QCoro::Task<void> pull() {
        try {
            if (!m_position) {
                m_position.emplace(co_await m_stream.begin());
            } else {
                co_await ++*m_position;
            }
            while (*m_position != m_stream.end()) {
                items.push_back(**m_position);
                if (items.size() >= m_target) {
                    m_pulling = false;
                    co_return;
                }
                co_await ++*m_position;
            }
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
        m_pulling = false;
    }

    QCoro::AsyncGenerator<T> m_stream;
    std::optional<typename QCoro::AsyncGenerator<T>::iterator> m_position;
    size_t m_target = 0;
    bool m_pulling = false;
};

// A feed client signed in to a stand-in that plays the given script. The
// virtual wall clock runs a little ahead of the stand-in's real one, and on
// with it, so what the stand-in issues is neither stale nor too far ahead for
// the client however slowly the machine runs the test.
// Runs what the last step posted (timer ends, stream resumptions) without waiting on the wall
// clock.
inline void settleEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

class FeedClientHarness {
public:
    static constexpr qint64 kWallLeadMs = 10'000;

    explicit FeedClientHarness(const nlohmann::json& script, bool signerConfigured = true)
        : standin(writeScript(script)) {
        clock.letWallRunWithSystem();
        resyncWall();
        endpoints.serviceBase = standin.baseUrl();
        endpoints.feedServerKey = signerConfigured ? standin.serverKey() : QString();
        endpoints.extraCaCertificates = QSslCertificate::fromPath(standin.caPemPath());
        auto identities = std::make_shared<DeviceIdService>(
            clock, dir.filePath(QStringLiteral("data")),
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("foobar"); },
            [] { return QStringLiteral("host-a"); });
        api = std::make_unique<CloudApi>(clock, standin.baseUrl(),
                                         std::make_unique<NetworkHttpClient>(standin.clientTrust()),
                                         identities);
        token = signIn();
        feed = std::make_unique<CatalogFeedClient>(
            *api, clock, endpoints,
            [this]() -> QCoro::Task<std::shared_ptr<const Ed25519KeyPair>> {
                // A copy: QCoro's co_return moves from what it is given.
                std::shared_ptr<const Ed25519KeyPair> held = key;
                co_return held;
            },
            [this] { return token; });
    }

    ~FeedClientHarness() {
        if (feed) {
            feed->dispose();
            settleEvents();
        }
    }

    void resyncWall() { clock.setWallMs(Clock::system().nowMs() + kWallLeadMs); }

    // Moves virtual time on, then puts the wall clock back next to the stand-in's.
    void advance(qint64 ms) {
        clock.advance(ms);
        resyncWall();
    }

    nlohmann::json call(const QString& path, CloudCall call = {}) {
        auto task = api->request(path, std::move(call));
        if (!waitUntilReady(task)) {
            throw std::runtime_error("no answer to " + path.toStdString());
        }
        return resultOf(task);
    }

    QString signIn() {
        const nlohmann::json captcha = call(QStringLiteral("/v1/accounts/captcha"));
        const nlohmann::json& demo = standin.demoAccount();
        CloudCall login;
        login.method = "POST";
        login.body = nlohmann::ordered_json{
            {"username", demo.at("user")},
            {"password", demo.at("password")},
            {"captchaId", captcha.at("id")},
            {"captchaCode", demo.at("captcha")},
            {"rememberDays", 30},
            {"feedKey", catalogBase64(key->publicKey()).toStdString()},
        };
        return QString::fromStdString(
            call(QStringLiteral("/v1/accounts/login"), std::move(login)).at("token"));
    }

    // The stand-in's record of the finished requests to a path.
    std::vector<nlohmann::json> requestsTo(const char* path) {
        std::vector<nlohmann::json> found;
        const nlohmann::json state = standin.state();
        for (const nlohmann::json& request : state.at("requests")) {
            if (request.at("path") == path) {
                found.push_back(request);
            }
        }
        return found;
    }

    QTemporaryDir dir;
    StandinServer standin;
    VirtualClock clock;
    ServiceEndpoints endpoints;
    std::unique_ptr<CloudApi> api;
    std::shared_ptr<const Ed25519KeyPair> key =
        std::make_shared<Ed25519KeyPair>(Ed25519KeyPair::generate());
    std::optional<QString> token;
    std::unique_ptr<CatalogFeedClient> feed;

private:
    StandinServer::Options writeScript(const nlohmann::json& script) {
        const QString path = dir.filePath(QStringLiteral("script.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write the script");
        }
        file.write(QByteArray::fromStdString(script.dump()));
        return StandinServer::Options{path, {}};
    }
};

}  // namespace varnek::testing
