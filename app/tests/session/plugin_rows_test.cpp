#include <gtest/gtest.h>

#include "clock/iso_time.h"
#include "geo_names/event_place_name.h"
#include "session/home_plugin_rows.h"

namespace varnek {
namespace {

constexpr qint64 kNowMs = 1'700'000'000'000;
// Ten seconds before kNowMs, with the report five seconds before it. Three different times show
// which one a field took.
const QDateTime kOrigin = QDateTime::fromMSecsSinceEpoch(1'699'999'990'000, Qt::UTC);
const QDateTime kReport = QDateTime::fromMSecsSinceEpoch(1'699'999'995'000, Qt::UTC);

SourcedItem<PluginEventData> eventItem(PluginEventData data, bool alert = true) {
    return {QStringLiteral("quakes"), QStringLiteral("Quake Relay"), std::move(data),
            QStringLiteral("ev1"), alert};
}

TEST(PluginRowsTest, AFullEventMapsFieldByField) {
    PluginEventData data;
    // Title and place are both set; the place wins and gets the plugin's name before it in
    // brackets.
    data.title = QStringLiteral("title");
    data.place = QStringLiteral("能登半島沖");
    data.time = kOrigin;
    data.reportTime = kReport;
    data.latitude = 37.5;
    data.longitude = 137.2;
    data.depth = 10.0;
    data.magnitude = 6.4;
    data.shindo = QStringLiteral("5+");
    data.maxEstimatedIntensity = 5.2;
    data.warnRegionCount = 3;
    data.reportNum = 4;
    data.cancel = true;
    data.finalMessage = QStringLiteral("最終報");
    data.isEew = true;
    data.eewKind = QStringLiteral("警報");

    const EarthquakeEvent event = home_plugin_rows::toEvent(eventItem(data), kNowMs);
    EXPECT_EQ(event.id, "plugin:quakes:ev1");
    EXPECT_EQ(event.originTime, iso_time::format(kOrigin.toMSecsSinceEpoch()));
    EXPECT_EQ(event.reportTime, iso_time::format(kReport.toMSecsSinceEpoch()));
    EXPECT_EQ(event.hypoCenter, "[Quake Relay] 能登半島沖");
    EXPECT_EQ(event.latitude, 37.5);
    EXPECT_EQ(event.longitude, 137.2);
    EXPECT_EQ(event.depthKm, 10.0);
    EXPECT_EQ(event.magnitude, 6.4);
    EXPECT_EQ(event.maxEstimatedIntensity, 5.2);
    EXPECT_EQ(event.maxShindo, "5+");
    EXPECT_EQ(event.warnRegionCount, 3);
    EXPECT_EQ(event.source, "插件:Quake Relay");
    EXPECT_EQ(event.reportNum, 4);
    EXPECT_TRUE(event.cancelled);
    EXPECT_EQ(event.finalMessage, "最終報");
    EXPECT_EQ(event.kind, "警報");
    EXPECT_TRUE(event.isEew);
    // With no region number and no source name, placeName() below returns the label unchanged, for
    // English too.
    EXPECT_EQ(event.regionId, 0);
    EXPECT_EQ(event.sourceHypoCenter, "");
    EXPECT_EQ(placeName(event, QStringLiteral("en")), event.hypoCenter);
}

TEST(PluginRowsTest, MissingValuesTakeTheirStandIns) {
    PluginEventData data;
    data.title = QStringLiteral("M4 somewhere");
    SourcedItem<PluginEventData> item = eventItem(data);
    // Without an item id the row's id is just the prefix with both its colons.
    item.id.clear();

    const EarthquakeEvent event = home_plugin_rows::toEvent(item, kNowMs);
    EXPECT_EQ(event.id, "plugin:quakes:");
    // With neither time given, both fall back to the time passed in. Once data.time is set below,
    // the report time follows it instead, so the order of choice is report, origin, now.
    EXPECT_EQ(event.originTime, iso_time::format(kNowMs));
    EXPECT_EQ(event.reportTime, iso_time::format(kNowMs));
    EXPECT_EQ(event.hypoCenter, "[Quake Relay] M4 somewhere") << "the title stands in for a place";
    EXPECT_EQ(event.latitude, 0.0);
    EXPECT_EQ(event.magnitude, 0.0);
    // A missing estimate stays empty, unlike the latitude and the magnitude, which become 0.0.
    EXPECT_FALSE(event.maxEstimatedIntensity);
    EXPECT_EQ(event.maxShindo, "-");
    EXPECT_EQ(event.warnRegionCount, 0);

    data.time = kOrigin;
    EXPECT_EQ(home_plugin_rows::toEvent(eventItem(data), kNowMs).reportTime,
              iso_time::format(kOrigin.toMSecsSinceEpoch()))
        << "without a report time the origin time is the report time";
}

TEST(PluginRowsTest, OnlyAPluginWithTheAlertPermissionPublishesEarlyWarnings) {
    PluginEventData data;
    data.isEew = true;
    data.eewKind = QStringLiteral("予報");
    const EarthquakeEvent allowed = home_plugin_rows::toEvent(eventItem(data, true), kNowMs);
    // The data is the same and only the flag differs. Without it the event still gets a row, but
    // loses both the warning mark and the kind.
    const EarthquakeEvent refused = home_plugin_rows::toEvent(eventItem(data, false), kNowMs);
    EXPECT_TRUE(allowed.isEew);
    EXPECT_EQ(allowed.kind, "予報");
    EXPECT_FALSE(refused.isEew);
    EXPECT_EQ(refused.kind, "");
}

TEST(PluginRowsTest, StationsOfTwoPluginsNeverShareAnIdAndAnEmptyKindNamesThePlugin) {
    PluginStationData data;
    data.name = QStringLiteral("Roof");
    data.latitude = 35.0;
    data.longitude = 139.0;
    data.pga = 12.5;
    data.shindo = 2.1;
    data.observedAt = kReport;
    // The kind is still empty here, so the row gets 插件: and the plugin id; the second call brings
    // its own kind and keeps it. Both stations are called s1, so only the plugin id in front tells
    // the rows apart.
    const Station first =
        home_plugin_rows::toStation({QStringLiteral("a"), QStringLiteral("A"), data, "s1", false});
    data.kind = QStringLiteral("mems");
    const Station second =
        home_plugin_rows::toStation({QStringLiteral("b"), QStringLiteral("B"), data, "s1", true});

    EXPECT_EQ(first.id, "a:s1");
    EXPECT_EQ(second.id, "b:s1");
    EXPECT_EQ(first.name, "[A] Roof");
    EXPECT_EQ(first.kind, "插件:a");
    EXPECT_EQ(second.kind, "mems");
    EXPECT_EQ(first.lat, 35.0);
    EXPECT_EQ(first.lon, 139.0);
    EXPECT_EQ(first.pga, 12.5);
    EXPECT_EQ(first.shindo, 2.1);
    EXPECT_EQ(first.time, kReport);
}

}  // namespace
}  // namespace varnek
