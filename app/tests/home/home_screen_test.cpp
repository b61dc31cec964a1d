/*
 * Follows the aggregation that the home screen owns from its creation through policy changes to
 * its removal. The screen also hands it to trainingProvider, so the tests check that both refer to
 * the same object after a rebuild. Whether it is really running is judged by its output: a virtual
 * clock moves one emission interval on and updates of earthquakeProvider are counted. The cloud
 * account, dmdata and the plugin runtime are replaced by fakes.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/aggregation/aggregation_service.h"
#include "services/desktop/window_service.h"
#include "session/home_screen_state.h"
#include "state/audio_service_provider.h"
#include "state/plugin_providers.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/training_provider.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/fakes/fake_secure_store.h"
#include "support/fakes/home_fakes.h"
#include "support/fakes/no_dmdata.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/home/home_screen.h"
#include "ui/layout/nav_rail.h"

namespace varnek {
namespace {

class HomeScreenTest : public ::testing::Test {
protected:
    // The replacements have to be in place before the account is read at the end, because that
    // read is answered by the override.
    HomeScreenTest() {
        testing::useClock(scope, clock);
        scope.overrideWith(cloudAccountProvider,
                           [](ProviderScope&) { return std::make_unique<testing::FakeAccount>(); });
        testing::useNoDmdata(scope);
        scope.overrideWith(pluginRuntimeProvider, [this](ProviderScope&) {
            return std::make_unique<Instance<PluginRuntime>>(
                std::make_shared<testing::RecordingPluginRuntime>(fakes.log));
        });
        // The cast holds because the override above makes a FakeAccount. The scope owns it; this
        // pointer is borrowed.
        account = static_cast<testing::FakeAccount*>(&scope.read(cloudAccountProvider));
    }

    std::unique_ptr<HomeScreen> makeHome() {
        return std::make_unique<HomeScreen>(scope, fakes.services());
    }

    void publishPolicy(const CloudPolicy& policy) {
        scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
    }

    // Whether the running aggregation publishes: its 3-s emission reaches the provider. The
    // station commits of those seconds hold the same stations and change nothing.
    bool publishes() {
        int updates = 0;
        QObject receiver;
        scope.listen(earthquakeProvider, &receiver, [&updates](const auto&) { ++updates; });
        // Moves the shared clock, so calling this is not a mere query: time goes on by one
        // interval with each call.
        clock.advance(AggregationService::kEmitIntervalMs);
        return updates > 0;
    }

    // The order of these members matters: window is built from clock and channels, and fakes from
    // dir and window. Destruction runs the other way round, so the scope goes before the clock and
    // the fakes it was given.
    testing::VirtualClock clock;
    QTemporaryDir dir;
    MethodChannelRegistry channels;
    WindowService window{clock, channels};
    testing::RecordingHome fakes{dir.path(), std::make_shared<testing::FakeSecureStore>(), window};
    ProviderScope scope;
    testing::FakeAccount* account = nullptr;
};

TEST_F(HomeScreenTest, RunsOneAggregationOnAFeedOfItsOwnAndDisposesBothWhenRemoved) {
    auto home = makeHome();
    ASSERT_NE(home->state().aggregation(), nullptr);
    EXPECT_EQ(scope.read(trainingProvider).aggregation, home->state().aggregation());
    EXPECT_TRUE(publishes());
    EXPECT_TRUE(scope.watch(earthquakeProvider)->loaded);
    EXPECT_NE(home->findChild<NavRail*>(), nullptr);

    home.reset();
    // Comparing the two counts instead of fixed numbers catches a feed left behind, however many
    // the screen made.
    EXPECT_EQ(account->feedsDisposed, account->feedsMade);
    EXPECT_EQ(scope.read(trainingProvider).aggregation, nullptr);
    EXPECT_FALSE(publishes());
}

TEST_F(HomeScreenTest, RebuildsOnlyWhenTheEarthquakePermissionOrThePausedSourcesChange) {
    const auto screen = makeHome();
    HomeScreen& home = *screen;
    AggregationService* aggregation = home.state().aggregation();

    CloudPolicy policy;
    // This state and the one published next carry the same policy and differ in one flag, so a
    // rebuild would mean that the screen reacts to more than the policy.
    scope.read(cloudProvider).setState(CloudState{policy, true, false, false});
    publishPolicy(policy);
    EXPECT_EQ(home.state().aggregation(), aggregation)
        << "an unrelated change keeps the aggregation";

    policy.disabledSources = {QStringLiteral("jmaList")};
    publishPolicy(policy);
    EXPECT_NE(home.state().aggregation(), aggregation);
    aggregation = home.state().aggregation();
    EXPECT_EQ(scope.read(trainingProvider).aggregation, home.state().aggregation());
    EXPECT_TRUE(publishes());

    // The paused source stays in the policy, so the earthquake permission is the only thing that
    // changes here and again when it is given back below.
    policy.disabledFeatures = {QStringLiteral("earthquakes")};
    publishPolicy(policy);
    EXPECT_NE(home.state().aggregation(), aggregation);
    aggregation = home.state().aggregation();
    EXPECT_FALSE(publishes()) << "a paused aggregation is built for the drills but not started";
    EXPECT_EQ(scope.read(trainingProvider).aggregation, home.state().aggregation());

    policy.disabledFeatures = {};
    publishPolicy(policy);
    // Giving the permission back builds another aggregation, and this one must be started, as its
    // emission shows.
    EXPECT_NE(home.state().aggregation(), aggregation);
    EXPECT_TRUE(publishes());
}

}  // namespace
}  // namespace varnek
