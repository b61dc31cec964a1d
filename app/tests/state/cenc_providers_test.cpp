#include <gtest/gtest.h>

#include <QPointer>

#include <vector>

#include "state/sources/cenc_providers.h"
#include "state/sources/earthquake_provider.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

constexpr qint64 kDayMs = 24 * 3'600'000LL;

using testing::FakeAccount;

class FakeCencService final : public CencService {
public:
    explicit FakeCencService(std::unique_ptr<CatalogFeed> feed) : m_feed(std::move(feed)) {}

    std::unique_ptr<CencLatestStream> watchLatest() override {
        auto stream = std::make_unique<CencLatestStream>();
        streams.emplace_back(stream.get());
        return stream;
    }
    // The providers read the latest product only.
    QCoro::Task<QList<CencEvent>> fetchCatalog(bool, bool) override {
        co_return QList<CencEvent>();
    }
    QCoro::Task<CencIntensityReport> fetchReport(qint64, bool) override {
        co_return CencIntensityReport();
    }
    void dispose() override { m_feed->dispose(); }

    std::vector<QPointer<CencLatestStream>> streams;

private:
    std::unique_ptr<CatalogFeed> m_feed;
};

CencProduct product(qint64 id) {
    CencProduct made;
    made.event.id = id;
    return made;
}

class CencProvidersTest : public ::testing::Test {
protected:
    CencProvidersTest() {
        testing::useClock(scope, clock);
        scope.overrideWith(cloudAccountProvider, [this](ProviderScope&) {
            auto made = std::make_unique<FakeAccount>();
            account = made.get();
            return made;
        });
        scope.overrideWith(cencServiceProvider, [this](ProviderScope& s) {
            return std::make_unique<CencServiceNotifier>(
                s, [this](std::unique_ptr<CatalogFeed> feed) {
                    auto made = std::make_unique<FakeCencService>(std::move(feed));
                    services.push_back(made.get());
                    return made;
                });
        });
    }

    // Starts the latest product by listening to what the map listens to.
    void listenVisible() {
        scope.listen(visibleCencReportProvider, &receiver, [](const auto&) {});
    }
    CencLatestStream* openStream() {
        return services.empty() || services.back()->streams.empty()
                   ? nullptr
                   : services.back()->streams.back().data();
    }
    void send(std::optional<qint64> id, qint64 expiresInMs) {
        ASSERT_NE(openStream(), nullptr);
        Q_EMIT openStream()->received(
            {clock.nowMs() + expiresInMs, id ? std::optional(product(*id)) : std::nullopt});
    }
    std::optional<qint64> latest() {
        const auto& value = *scope.watch(latestCencReportProvider);
        return value ? std::optional(value->event.id) : std::nullopt;
    }
    std::optional<qint64> visible() {
        const auto& value = *scope.watch(visibleCencReportProvider);
        return value ? std::optional(value->event.id) : std::nullopt;
    }

    testing::VirtualClock clock;
    ProviderScope scope;
    FakeAccount* account = nullptr;
    std::vector<FakeCencService*> services;  // only the last one is alive after a rebuild
    QObject receiver;
};

TEST_F(CencProvidersTest, APausedProductOpensNoStream) {
    for (const char* feature : {"cencIntensity", "earthquakes"}) {
        SCOPED_TRACE(feature);
        CloudState cloud;
        cloud.policy.disabledFeatures = {QString::fromUtf8(feature)};
        scope.read(cloudProvider).setState(cloud);
        QObject listener;
        scope.listen(latestCencReportProvider, &listener, [](const auto&) {});
        EXPECT_EQ(latest(), std::nullopt);
        EXPECT_TRUE(services.empty());
    }
    CloudState sourceOff;
    sourceOff.policy.disabledSources = {QStringLiteral("cencList")};
    scope.read(cloudProvider).setState(sourceOff);
    listenVisible();
    EXPECT_TRUE(services.empty());

    scope.read(cloudProvider).setState(CloudState{});  // allowed again: the stream opens
    ASSERT_NE(openStream(), nullptr);
    send(1, 30'000);
    EXPECT_EQ(visible(), 1);
}

TEST_F(CencProvidersTest, AProductShowsUntilItExpiresAndANewerOneReplacesTheTimer) {
    listenVisible();
    send(1, 30'000);
    EXPECT_EQ(latest(), 1);
    clock.advance(20'000);
    send(2, 30'000);
    clock.advance(15'000);  // the first expiry has passed; the second holds
    EXPECT_EQ(latest(), 2);
    clock.advance(15'000);
    EXPECT_EQ(latest(), std::nullopt);
    EXPECT_EQ(visible(), std::nullopt);

    send(3, -5'000);  // already expired: gone at the next turn of the loop
    EXPECT_EQ(latest(), 3);
    clock.advance(0);
    EXPECT_EQ(latest(), std::nullopt);

    send(4, 60'000);
    send(std::nullopt, 60'000);  // a record without an item empties the value
    EXPECT_EQ(latest(), std::nullopt);
}

// A stream opened again after a drop gives the same product again: nothing that listens hears
// of it, and the product holds until the later expiry.
TEST_F(CencProvidersTest, TheSameProductAgainKeepsTheValueAndTakesTheNewExpiry) {
    listenVisible();
    int changes = 0;
    scope.listen(visibleCencReportProvider, &receiver, [&changes](const auto&) { ++changes; });
    send(1, 30'000);
    const auto first = scope.watch(visibleCencReportProvider);
    ASSERT_EQ(changes, 1);

    clock.advance(20'000);
    send(1, 30'000);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(scope.watch(visibleCencReportProvider).get(), first.get());
    clock.advance(20'000);  // past the first expiry, within the second
    EXPECT_EQ(visible(), 1);
    clock.advance(10'000);
    EXPECT_EQ(visible(), std::nullopt);

    send(1, 30'000);
    send(2, 30'000);  // another product is a change
    EXPECT_EQ(visible(), 2);
    EXPECT_EQ(changes, 4);
}

TEST_F(CencProvidersTest, AnExpiryBeyondTheTimerRangeReArms) {
    listenVisible();
    send(1, 30 * kDayMs);
    clock.advance(25 * kDayMs);  // past the longest single timer interval
    EXPECT_EQ(latest(), 1);
    clock.advance(5 * kDayMs);
    EXPECT_EQ(latest(), std::nullopt);
}

TEST_F(CencProvidersTest, AnActiveWarningHidesTheProduct) {
    listenVisible();
    send(1, 60'000);
    EarthquakeEvent warning;
    warning.isEew = true;
    scope.read(earthquakeProvider).update({warning}, {warning});
    EXPECT_EQ(visible(), std::nullopt);
    EXPECT_EQ(latest(), 1);
    scope.read(earthquakeProvider).update({}, {});
    EXPECT_EQ(visible(), 1);
    clock.advance(60'000);
    EXPECT_EQ(visible(), std::nullopt);
}

TEST_F(CencProvidersTest, TheStreamEndsWithTheLastListener) {
    auto listener = std::make_unique<QObject>();
    scope.listen(visibleCencReportProvider, listener.get(), [](const auto&) {});
    send(1, 60'000);
    const QPointer<CencLatestStream> stream = openStream();
    listener.reset();
    // The visible product stops at the next turn of the event loop, and the
    // latest product, which it listened to, at the turn after.
    clock.advance(0);
    clock.advance(0);
    EXPECT_TRUE(stream.isNull());
    EXPECT_EQ(latest(), std::nullopt);
    listenVisible();  // a new listener subscribes again
    EXPECT_NE(openStream(), stream.data());
    EXPECT_NE(openStream(), nullptr);
}

TEST_F(CencProvidersTest, AnotherUserGetsANewServiceOnANewFeed) {
    listenVisible();
    send(1, 60'000);
    account->signIn(QStringLiteral("alice"));
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(account->feedsDisposed, 1);  // the old service was disposed with its feed
    EXPECT_EQ(latest(), std::nullopt);     // started over on the new service
    ASSERT_NE(openStream(), nullptr);
    account->signIn(QStringLiteral("alice"));  // the same user name: nothing rebuilt
    EXPECT_EQ(services.size(), 2u);
    EXPECT_EQ(account->feedsMade, 2);
}

}  // namespace
}  // namespace varnek
