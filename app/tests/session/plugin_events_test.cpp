/*
 * Puts one plugin event through the running home screen and checks where it comes out: the event
 * list, the active early warnings and the sounds. Each test starts the screen, sets the plugin
 * snapshot or the cloud policy, and moves the virtual clock one status period, because the screen
 * takes such changes up on that timer. The lists are then read back from the earthquake provider.
 */
#include <gtest/gtest.h>

#include "alert_fixture.h"
#include "session/home_screen_state.h"
#include "state/plugin_providers.h"
#include "state/sources/earthquake_provider.h"

namespace varnek {
namespace {

// Made of the plugin id and the event id that publish() gives: "relay" and "e1" become
// plugin:relay:e1. If one side changes the other must follow, or listed() finds nothing.
const QString kPluginEvent = QStringLiteral("plugin:relay:e1");

class PluginEventsTest : public testing::AlertFixture {
protected:
    void publish(PluginEventData data, bool alert) {
        PluginSnapshot snapshot;
        // The new snapshot replaces the former one whole, so publishing again under the same id
        // works as an update.
        snapshot.events.append(
            {QStringLiteral("relay"), QStringLiteral("Relay"), std::move(data), "e1", alert});
        scope.read(pluginSnapshotProvider).setState(std::move(snapshot));
        clock.advance(HomeScreenState::kStatusMs);  // the next plugin refresh
    }
    static PluginEventData warning() {
        PluginEventData data;
        data.place = QStringLiteral("Offshore");
        data.magnitude = 5.0;
        data.shindo = QStringLiteral("3");
        data.isEew = true;
        data.eewKind = QStringLiteral("予報");
        return data;
    }
    bool listed(const QList<EarthquakeEvent>& events) const {
        return std::any_of(events.begin(), events.end(),
                           [](const EarthquakeEvent& event) { return event.id == kPluginEvent; });
    }
    bool listedAsEvent() { return listed(scope.watch(earthquakeProvider)->events); }
    bool listedAsActive() { return listed(scope.watch(earthquakeProvider)->activeEews); }
};

TEST_F(PluginEventsTest, WithoutTheAlertPermissionAnEventIsListedButNeverActiveAndNeverSounds) {
    start();
    publish(warning(), false);
    EXPECT_TRUE(listedAsEvent());
    EXPECT_FALSE(listedAsActive());
    settle();
    EXPECT_TRUE(soundsStarted().isEmpty());
}

TEST_F(PluginEventsTest, AnAlertingPluginWarningSoundsAndLeavesWhenItEnds) {
    struct Case {
        const char* name;
        void (*end)(PluginEventData&);
    };
    const Case cases[] = {
        {"inactive", [](PluginEventData& data) { data.active = false; }},
        {"cancelled", [](PluginEventData& data) { data.cancel = true; }},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second round reuses the id that the first round ended, so an ended event must be
        // able to become active again.
        publish(warning(), true);
        EXPECT_TRUE(listedAsActive());
        PluginEventData ended = warning();
        c.end(ended);
        publish(ended, true);
        EXPECT_TRUE(listedAsEvent());
        EXPECT_FALSE(listedAsActive());
    }
    EXPECT_EQ(soundsStarted().first(), "eew_forecast.wav");
}

TEST_F(PluginEventsTest, PausedPluginsLeaveTheListsAtTheNextRefresh) {
    start();
    publish(warning(), true);
    ASSERT_TRUE(listedAsEvent());
    CloudPolicy policy;
    policy.disabledFeatures = {QStringLiteral("plugins")};
    // The plugin snapshot stays as it was, so the event has to go because of the policy and not
    // for lack of data.
    publishPolicy(policy);
    clock.advance(HomeScreenState::kStatusMs);
    EXPECT_FALSE(listedAsEvent());
    EXPECT_FALSE(listedAsActive());
}

}  // namespace
}  // namespace varnek
