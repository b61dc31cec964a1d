/*
 * These tests drive DmdataController through a fake gateway that the controller creates itself via
 * the factory passed to its constructor. Calls on the controller end up in the gateway's call list
 * or return its prepared contracts, and a prepared failure travels back as an exception. In the
 * other direction, the tests invoke the callbacks the controller handed over, to imitate incoming
 * feeds and status updates. A counter on the changed signal shows which operations notify
 * listeners.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "net/network_http_client.h"
#include "platform/secrets/memory_secure_store.h"
#include "state/sources/dmdata_controller.h"

namespace varnek {
namespace {

// A DMDATA client that answers from fields and remembers its callbacks.
class FakeGateway final : public DmdataGateway, public DmdataApi {
public:
    // The auth member is built from real parts, but with an empty address and a store that lives
    // in memory, so nothing is written to the system's key storage.
    FakeGateway(FeedCallback feedCallback, StatusCallback statusCallback)
        : onFeed(std::move(feedCallback)),
          onStatus(std::move(statusCallback)),
          m_auth(Clock::system(),
                 std::make_shared<NetworkHttpClient>(QSslConfiguration::defaultConfiguration()),
                 QUrl(), DmdataCredentialStore(std::make_shared<MemorySecureStore>(), QString())) {}

    QCoro::Task<void> initialize() override {
        calls.append(QStringLiteral("initialize"));
        co_return;
    }
    QCoro::Task<void> configure(bool enabled, bool earthquake, bool eew, bool tsunami) override {
        // The flags are written as 1 or 0 in parameter order, with earthquake before eew: true,
        // false, true, false gives "configure 1010".
        calls.append(QStringLiteral("configure %1%2%3%4")
                         .arg(enabled)
                         .arg(earthquake)
                         .arg(eew)
                         .arg(tsunami));
        co_return;
    }
    QList<TsunamiAlert> tsunamiAlerts() const override { return {}; }
    QList<JmaXmlReport> reports() const override { return {}; }
    DmdataStatus status() const override {
        // Built on the member arbiter, because a test compares addresses and expects the status to
        // lead to the same object the controller gives out.
        DmdataStatus status(m_arbiter);
        status.message = message;
        return status;
    }
    DmdataArbiter& arbiter() override { return m_arbiter; }
    DmdataAuth& auth() override { return m_auth; }
    // The fake is its own API, so the contracts set on it are the ones verify() receives.
    DmdataApi& api() override { return *this; }
    QCoro::Task<void> completeOAuth(const DmdataOAuthSession& session,
                                    const QString& code) override {
        calls.append(QStringLiteral("oauth %1 %2").arg(session.state, code));
        co_return;
    }
    QCoro::Task<void> bindApiKey(const QString& apiKey) override {
        if (apiKey.isEmpty()) {
            // Thrown inside a coroutine, so the exception reaches the caller when the task is
            // awaited, not at the call itself.
            throw std::runtime_error("API Key 不能为空");
        }
        calls.append(QStringLiteral("bind ") + apiKey);
        co_return;
    }
    QCoro::Task<void> unbind() override {
        calls.append(QStringLiteral("unbind"));
        co_return;
    }
    QCoro::Task<QList<DmdataContract>> fetchContracts() override {
        if (contractsFail) {
            throw std::runtime_error("HTTP 401");
        }
        co_return contracts;
    }
    QCoro::Task<DmdataSocketTicket> startSocket(DmdataCapabilities) override {
        co_return DmdataSocketTicket{};
    }
    QCoro::Task<void> closeSocket(qint64) override { co_return; }

    FeedCallback onFeed;
    StatusCallback onStatus;
    QStringList calls;
    QString message;
    QList<DmdataContract> contracts;
    bool contractsFail = false;

private:
    DmdataArbiter m_arbiter;
    DmdataAuth m_auth;
};

// The error text a failed operation ends with; none when it succeeds.
template <class T>
QCoro::Task<void> captureError(QCoro::Task<T> task, std::optional<QString>& error) {
    // Only exceptions derived from std::exception become text. Others pass through and fail the
    // test.
    try {
        co_await std::move(task);
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
}

template <class T>
std::optional<QString> errorOf(QCoro::Task<T> task) {
    std::optional<QString> error;
    // The coroutine writes into a local by reference. This is sound because waitFor does not
    // return until the task has finished.
    QCoro::waitFor(captureError(std::move(task), error));
    return error;
}

class DmdataControllerTest : public ::testing::Test {
protected:
    DmdataControllerTest()
        : controller(
              [this](DmdataGateway::FeedCallback onFeed, DmdataGateway::StatusCallback onStatus) {
                  auto made = std::make_unique<FakeGateway>(std::move(onFeed), std::move(onStatus));
                  // The controller owns the gateway; the fixture keeps a plain pointer so the
                  // tests can prepare answers and read the calls.
                  gateway = made.get();
                  return made;
              }) {
        QObject::connect(&controller, &NotifierBase::changed, [this] { ++changes; });
    }

    // Must stay declared before controller. The factory sets this pointer while controller is
    // being constructed, and a later declaration would then reset it to null.
    FakeGateway* gateway = nullptr;
    DmdataController controller;
    int changes = 0;
};

TEST_F(DmdataControllerTest, VerifyStoresTheContractedKindsAndTells) {
    // The spaces around the first classification must not stop it from matching, and the second
    // must be left out because its contract is not valid.
    gateway->contracts = {
        {.classification = QStringLiteral(" eew.forecast "), .isValid = true},
        {.classification = QStringLiteral("telegram.earthquake"), .isValid = false},
    };
    const DmdataCapabilities capabilities = QCoro::waitFor(controller.verify());
    EXPECT_EQ(capabilities, (DmdataCapabilities{.eew = true}));
    EXPECT_EQ(controller.arbiter().contracted, capabilities);
    EXPECT_EQ(&controller.arbiter(), &controller.status().arbiter());
    EXPECT_EQ(changes, 1);

    gateway->contracts = {
        {.classification = QStringLiteral("telegram.earthquake"), .isValid = true}};
    // A new check replaces the earlier result instead of adding to it, so eew is gone. The one
    // earthquake contract yields both earthquake and tsunami.
    EXPECT_EQ(QCoro::waitFor(controller.verify()),
              (DmdataCapabilities{.earthquake = true, .tsunami = true}));
}

TEST_F(DmdataControllerTest, FailuresReachTheCallerAndChangeNothing) {
    gateway->contracts = {{.classification = QStringLiteral("eew.forecast"), .isValid = true}};
    // Stores a known result first, so that the failures below have something they could wrongly
    // overwrite. It also accounts for the single change counted at the end.
    QCoro::waitFor(controller.verify());
    gateway->contractsFail = true;
    EXPECT_EQ(errorOf(controller.verify()), QStringLiteral("HTTP 401"));
    EXPECT_EQ(errorOf(controller.bindApiKey(QString())), QStringLiteral("API Key 不能为空"));
    EXPECT_EQ(controller.arbiter().contracted, (DmdataCapabilities{.eew = true}));
    EXPECT_EQ(changes, 1);
}

TEST_F(DmdataControllerTest, OperationsReachTheGatewayAndBindingTells) {
    QCoro::waitFor(controller.initialize());
    QCoro::waitFor(controller.applySettings(true, false, true, false));
    // Neither starting up nor applying settings notifies by itself.
    EXPECT_EQ(changes, 0);
    QCoro::waitFor(controller.bindApiKey(QStringLiteral("key")));
    QCoro::waitFor(controller.completeOAuth({.state = QStringLiteral("s")}, QStringLiteral("c")));
    QCoro::waitFor(controller.unbind());
    // One notification each for binding a key, completing OAuth and unbinding.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(gateway->calls,
              (QStringList{"initialize", "configure 1010", "bind key", "oauth s c", "unbind"}));
    // A status pushed by the gateway notifies too, without any call on the controller.
    gateway->onStatus(gateway->status());
    EXPECT_EQ(changes, 4);
}

TEST_F(DmdataControllerTest, FeedsReachEachAttachedListenerOnceInOrder) {
    QStringList heard;
    auto first = std::make_shared<const std::function<void(const DmdataFeed&)>>(
        [&](const DmdataFeed& feed) { heard.append(QStringLiteral("1:") + feed.eew->id); });
    auto second = std::make_shared<const std::function<void(const DmdataFeed&)>>(
        [&](const DmdataFeed&) { heard.append(QStringLiteral("2")); });
    controller.attachFeed(first);
    controller.attachFeed(second);
    // Attaching the same listener again has no effect: it is heard once and keeps its first place.
    controller.attachFeed(first);
    DmdataFeed feed;
    feed.eew = EarthquakeEvent{.id = QStringLiteral("e")};
    gateway->onFeed(feed);
    EXPECT_EQ(heard, (QStringList{"1:e", "2"}));
    // One detach is enough although the listener was attached twice, so the next feed adds only
    // "2".
    controller.detachFeed(first);
    gateway->onFeed(feed);
    EXPECT_EQ(heard, (QStringList{"1:e", "2", "2"}));
}

}  // namespace
}  // namespace varnek
