/*
 * Delivers DMDATA feed messages to a bound session and checks where each part ends up: warnings
 * and list events in the earthquake state, tsunami alerts in its tsunami list, JMA reports in the
 * report and observed-intensity providers. The override in the fixture captures the feed callback
 * in deliverDmdata and keeps a pointer to the recording client, which is null until the controller
 * is created. A test therefore calls startBound() first, then fills a DmdataFeed, delivers it and
 * reads the providers through scope.watch.
 */
#include <gtest/gtest.h>

#include "alert_fixture.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/dmdata_controller.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/jma_observed_intensity_provider.h"
#include "support/fakes/home_fakes.h"

namespace varnek {
namespace {

class DmdataFeedTest : public testing::AlertFixture {
protected:
    // The client end holds the tsunami alerts a test gives it; the feed still arrives through
    // the fixture's callback.
    DmdataFeedTest() {
        scope.overrideWith(dmdataControllerProvider, [this](ProviderScope&) {
            return std::make_unique<DmdataController>(
                [this](DmdataGateway::FeedCallback feed, DmdataGateway::StatusCallback onStatus) {
                    deliverDmdata = std::move(feed);
                    auto made = std::make_unique<testing::RecordingDmdataGateway>(
                        home.log, std::move(onStatus));
                    // The return value hands ownership to the controller, so the raw pointer is
                    // copied out first and must not be used once the client is gone.
                    gateway = made.get();
                    return made;
                });
        });
    }

    // The settings go in before the take-over, and the take-over runs whether DMDATA is enabled or
    // not. A test with it switched off thus differs from the others in that one setting.
    void startBound(bool dmdataEnabled = true) {
        Settings settings = defaultSettings();
        settings.dmdataEnabled = dmdataEnabled;
        start(settings);
        takeOverByDmdata();
    }

    testing::RecordingDmdataGateway* gateway = nullptr;
};

TEST_F(DmdataFeedTest, ItsWarningAndItsListEventGoToTheAggregation) {
    startBound();
    DmdataFeed feed;
    feed.eew = eew(QStringLiteral("dm1"));
    EarthquakeEvent report = eew(QStringLiteral("dm-report"));
    // Both events come from the eew() helper; clearing isEew is what sends this one to the events
    // list while dm1 goes to activeEews.
    report.isEew = false;
    feed.event = report;
    deliverDmdata(feed);

    const auto snapshot = scope.watch(earthquakeProvider);
    const auto has = [](const QList<EarthquakeEvent>& events, const char* id) {
        return std::any_of(events.begin(), events.end(),
                           [id](const EarthquakeEvent& event) { return event.id == id; });
    };
    EXPECT_TRUE(has(snapshot->activeEews, "dm1"));
    EXPECT_TRUE(has(snapshot->events, "dm-report"));
    EXPECT_EQ(soundsStarted().first(), "eew_forecast.wav");
}

TEST_F(DmdataFeedTest, NothingIsTakenWhileDmdataIsSwitchedOff) {
    startBound(false);
    DmdataFeed feed;
    feed.eew = eew(QStringLiteral("dm1"));
    feed.tsunamiAlerts = {TsunamiAlert{}};
    deliverDmdata(feed);
    EXPECT_TRUE(scope.watch(earthquakeProvider)->activeEews.isEmpty());
    EXPECT_TRUE(scope.watch(earthquakeProvider)->tsunami.isEmpty());
}

TEST_F(DmdataFeedTest, ItsTsunamiListIsPublishedWithoutASoundAndItsReportsAreSet) {
    startBound();
    const QList<TsunamiAlert> before = scope.watch(earthquakeProvider)->tsunami;
    TsunamiAlert alert;
    alert.eventId = QStringLiteral("ts1");
    alert.level = QStringLiteral("津波警報");
    alert.headline = QStringLiteral("津波警報を発表しました");
    JmaXmlReport report;
    report.title = QStringLiteral("震源・震度に関する情報");
    report.infoKind = QStringLiteral("地震情報");
    report.eventId = QStringLiteral("20240101161010");
    report.reportTime = QStringLiteral("2024-01-01T07:12:00.000Z");
    // This one station with intensity 7 is what the observed-intensity provider must hand back at
    // the end of the test.
    report.stations = {{QStringLiteral("輪島市"), QString(), QStringLiteral("7")}};
    DmdataFeed feed;
    feed.tsunamiAlerts = {alert};
    feed.reports = {report};
    deliverDmdata(feed);
    settle();

    ASSERT_EQ(scope.watch(earthquakeProvider)->tsunami.size(), 1);
    EXPECT_EQ(scope.watch(earthquakeProvider)->tsunami.first().eventId, "ts1");
    EXPECT_TRUE(soundsStarted().isEmpty());
    ASSERT_EQ(scope.watch(jmaXmlReportsProvider)->size(), 1);
    EXPECT_EQ(scope.watch(jmaXmlReportsProvider)->first().eventId, report.eventId);
    const auto& observed = *scope.watch(jmaObservedIntensityProvider);
    ASSERT_TRUE(observed.has_value()) << "its reports' observed intensities are published";
    ASSERT_EQ(observed->stations.size(), 1);
    EXPECT_EQ(observed->stations.front().intensity, QStringLiteral("7"));
}

// A message without tsunami alerts still replaces the free sources' list while DMDATA has taken
// tsunamis over: the client's own list is published, an empty one included.
TEST_F(DmdataFeedTest, WhileTsunamisAreTakenOverAFeedWithoutAlertsPublishesTheClientsList) {
    startBound();
    TsunamiAlert held;
    held.eventId = QStringLiteral("held");
    // The feed below carries only a warning, so an alert named held can reach the tsunami list
    // only from the client's own list.
    gateway->tsunami = {held};
    DmdataFeed feed;
    feed.eew = eew(QStringLiteral("dm1"));
    DmdataArbiter& arbiter = scope.read(dmdataControllerProvider).arbiter();

    arbiter.takeoverTsunami = false;
    deliverDmdata(feed);
    EXPECT_TRUE(scope.watch(earthquakeProvider)->tsunami.isEmpty())
        << "without the tsunami take-over the free sources keep the list";

    // The same feed is delivered again with just this flag changed. The list goes from empty to
    // one alert, so the flag alone decides.
    arbiter.takeoverTsunami = true;
    deliverDmdata(feed);
    ASSERT_EQ(scope.watch(earthquakeProvider)->tsunami.size(), 1);
    EXPECT_EQ(scope.watch(earthquakeProvider)->tsunami.first().eventId, "held");
}

}  // namespace
}  // namespace varnek
