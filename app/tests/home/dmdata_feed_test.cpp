/*
 * Delivers dmdata feeds to a running program and checks what reaches the providers and which
 * sounds start. startBound puts dmdata in charge first; a test then hands over a single feed and
 * reads the outcome from the earthquake snapshot or the report list.
 */
#include <gtest/gtest.h>

#include "alert_fixture.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/earthquake_provider.h"

namespace varnek {
namespace {

class DmdataFeedTest : public testing::AlertFixture {
protected:
    // Dmdata takes over in both cases, so with the switch off an empty result comes from the
    // setting and not from a missing connection.
    void startBound(bool dmdataEnabled = true) {
        Settings settings = defaultSettings();
        settings.dmdataEnabled = dmdataEnabled;
        start(settings);
        takeOverByDmdata();
    }
};

TEST_F(DmdataFeedTest, ItsWarningAndItsListEventGoToTheAggregation) {
    startBound();
    DmdataFeed feed;
    feed.eew = eew(QStringLiteral("dm1"));
    EarthquakeEvent report = eew(QStringLiteral("dm-report"));
    // The same kind of event with the flag cleared belongs to the event list instead of the active
    // warnings.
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
    // A blank alert is enough, since the test counts whether an alert got through and not what it
    // says.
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
    report.eventId = QStringLiteral("20240101161010");
    DmdataFeed feed;
    feed.tsunamiAlerts = {alert};
    feed.reports = {report};
    deliverDmdata(feed);
    // Runs before the checks, so a sound that starts as a result of the delivery has had its
    // chance to appear in the list.
    settle();

    ASSERT_EQ(scope.watch(earthquakeProvider)->tsunami.size(), 1);
    EXPECT_EQ(scope.watch(earthquakeProvider)->tsunami.first().eventId, "ts1");
    EXPECT_TRUE(soundsStarted().isEmpty());
    ASSERT_EQ(scope.watch(jmaXmlReportsProvider)->size(), 1);
    EXPECT_EQ(scope.watch(jmaXmlReportsProvider)->first().eventId, report.eventId);
}

}  // namespace
}  // namespace varnek
