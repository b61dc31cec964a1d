/*
 * Checks that the home screen runs one earthquake aggregation, hands it to the training provider,
 * and replaces it when the cloud policy changes what it may use. The fixture puts a fake account,
 * an unavailable DMDATA gateway and a virtual clock into the scope. The tests then publish
 * policies and judge the result by the feeds the fake account has made and disposed, and by
 * whether the earthquake provider changes as the clock advances. The overrides have to be in place
 * before the first provider is read.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "services/aggregation/aggregation_service.h"
#include "services/unavailable/unavailable_dmdata_gateway.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/dmdata_controller.h"
#include "state/sources/earthquake_provider.h"
#include "state/training_provider.h"
#include "support/fake_cloud_account.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/home_event_lists.h"
#include "ui/home_screen.h"

namespace varnek {
namespace {

class HomeScreenTest : public ::testing::Test {
protected:
    HomeScreenTest() {
        testing::useClock(scope, clock);
        scope.overrideWith(cloudAccountProvider,
                           [](ProviderScope&) { return std::make_unique<testing::FakeAccount>(); });
        scope.overrideWith(dmdataControllerProvider, [](ProviderScope&) {
            return std::make_unique<DmdataController>(
                [](DmdataGateway::FeedCallback, DmdataGateway::StatusCallback onStatus) {
                    // This gateway takes the status callback alone; the feed callback is dropped,
                    // so no data can come in this way.
                    return std::make_unique<UnavailableDmdataGateway>(std::move(onStatus));
                });
        });
        // Reading the provider creates the account. The cast is right only because the override
        // above makes a FakeAccount.
        account = static_cast<testing::FakeAccount*>(&scope.read(cloudAccountProvider));
    }

    // Uses the same three flags for each policy, so that two calls in a row differ in the policy
    // alone.
    void publishPolicy(const CloudPolicy& policy) {
        scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
    }

    // Whether the running aggregation publishes: its 3-s emission reaches the provider.
    bool publishes() {
        // Counts from zero on each call, and listening ends with the local receiver. One interval
        // of virtual time is enough for a running aggregation to emit once, without any real
        // waiting.
        int updates = 0;
        QObject receiver;
        scope.listen(earthquakeProvider, &receiver, [&updates](const auto&) { ++updates; });
        clock.advance(AggregationService::kEmitIntervalMs);
        return updates > 0;
    }

    // Declared before the scope, so it is destroyed after the scope that uses it.
    testing::VirtualClock clock;
    ProviderScope scope;
    testing::FakeAccount* account = nullptr;
};

TEST_F(HomeScreenTest, RunsOneAggregationOnAFeedOfItsOwnAndDisposesBothWhenRemoved) {
    auto home = std::make_unique<HomeScreen>(scope);
    EXPECT_EQ(account->feedsMade, 1);
    ASSERT_NE(home->aggregation(), nullptr);
    EXPECT_EQ(scope.read(trainingProvider).aggregation, home->aggregation());
    EXPECT_TRUE(publishes());
    EXPECT_TRUE(scope.watch(earthquakeProvider)->loaded);
    EXPECT_NE(home->findChild<HomeEventLists*>(), nullptr);

    // Destroying the screen must also clear the pointer held by the training provider, or the
    // drills would keep an aggregation that no longer exists.
    home.reset();
    EXPECT_EQ(account->feedsDisposed, 1);
    EXPECT_EQ(scope.read(trainingProvider).aggregation, nullptr);
    EXPECT_FALSE(publishes());
}

TEST_F(HomeScreenTest, RebuildsOnlyWhenTheEarthquakePermissionOrThePausedSourcesChange) {
    HomeScreen home(scope);
    ASSERT_EQ(account->feedsMade, 1);

    CloudPolicy policy;
    // Differs from the state published next in one flag, with an equal policy, so neither of the
    // two changes may rebuild anything.
    scope.read(cloudProvider).setState(CloudState{policy, true, false, false});
    publishPolicy(policy);
    EXPECT_EQ(account->feedsMade, 1) << "an unrelated change keeps the aggregation";

    // Pausing a source replaces the aggregation: 2 feeds made and 1 disposed leave exactly one
    // alive.
    policy.disabledSources = {QStringLiteral("jmaList")};
    publishPolicy(policy);
    EXPECT_EQ(account->feedsMade, 2);
    EXPECT_EQ(account->feedsDisposed, 1);
    EXPECT_EQ(scope.read(trainingProvider).aggregation, home.aggregation());
    EXPECT_TRUE(publishes());

    // Added to the paused source, which stays in the policy until the end of the test.
    policy.disabledFeatures = {QStringLiteral("earthquakes")};
    publishPolicy(policy);
    EXPECT_EQ(account->feedsMade, 3);
    EXPECT_EQ(account->feedsDisposed, 2);
    EXPECT_FALSE(publishes()) << "a paused aggregation is built for the drills but not started";
    EXPECT_EQ(scope.read(trainingProvider).aggregation, home.aggregation());

    // Lifting the pause builds a fourth aggregation, and this one is started.
    policy.disabledFeatures = {};
    publishPolicy(policy);
    EXPECT_EQ(account->feedsMade, 4);
    EXPECT_TRUE(publishes());
}

}  // namespace
}  // namespace varnek
