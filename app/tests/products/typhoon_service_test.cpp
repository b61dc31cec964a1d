/*
 * Feeds hand-written JSON through a fake catalog feed into the typhoon service and checks what
 * comes out. The fake answers by scope name, so a test scripts a document under the scope it
 * expects the service to ask for and then reads the typed result. One valid track serves as the
 * base document: the first test checks its fields, the second damages it one place at a time and
 * expects no track. The last test covers the lists, the scope names, the logged warnings and the
 * state after disposal.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include <memory>

#include <nlohmann/json.hpp>

#include "services/products/typhoon/typhoon_service.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::FakeCatalogFeed;
using testing::resultOf;

constexpr qint64 kTrackStartMs = 1'719'792'000'000;  // 2024-07-01T00:00:00Z

QDateTime utc(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

// The fields that a track point and a forecast point have in common; track() adds the rest to its
// first point.
json forecastPoint(qint64 at) {
    return {{"at", at},    {"lat", 21.0},   {"lon", 125.5},   {"grade", "sty"},
            {"power", 15}, {"speed", 50.0}, {"pressure", 940}};
}

// The first point carries the optional fields in their several forms, and the second leaves out
// movement and radii. Both must be readable, since the tests expect two points from this document.
json track() {
    json point = forecastPoint(kTrackStartMs);
    point["grade"] = "superTy";
    point["moveSpeed"] = 20;
    point["moveDirection"] = "西北";
    // The fifth entry is surplus and must be ignored. The first four are read in the order
    // north-east, south-east, north-west, south-west, so 280 is the north-west radius.
    point["radius7"] = {350, 300, 280, 320, 999};
    // An explicit null here, while radius12 is left out altogether; both must read as no radii.
    point["radius10"] = nullptr;
    // The second forecast has a null issue time and no points and is still valid. The first one's
    // point lies 86'400'000 ms, one day, after the track's start.
    point["forecasts"] = {{{"agency", "中国"},
                           {"issuedAt", kTrackStartMs},
                           {"points", {forecastPoint(kTrackStartMs + 86'400'000)}}},
                          {{"agency", "日本"}, {"issuedAt", nullptr}, {"points", json::array()}}};
    json second = forecastPoint(kTrackStartMs + 10'800'000);
    second["forecasts"] = json::array();
    return {{"id", "202403"},
            {"name", "格美"},
            {"enName", "Gaemi"},
            {"start", kTrackStartMs},
            {"end", nullptr},
            {"isActive", true},
            {"points", {point, second}},
            {"landings",
             {{{"lat", 24.5},
               {"lon", 121.8},
               {"at", kTrackStartMs},
               {"address", "台湾宜兰"},
               {"info", nullptr}}}}};
}

// Asks for 202403 whatever id the document holds, which lets a test pass in a track with another
// id. The result is taken before the local service is destroyed.
std::optional<Typhoon> trackOf(const json& data) {
    auto feed = std::make_unique<FakeCatalogFeed>();
    feed->script(QStringLiteral("typhoon.track.202403"), {FakeCatalogFeed::resource(data)});
    TyphoonService service(std::move(feed));
    auto read = service.fetchTyphoon(QStringLiteral("202403"), false);
    return resultOf(read);
}

TEST(TyphoonService, ReadsATrackWithForecastsRadiiAndLandfalls) {
    const std::optional<Typhoon> typhoon = trackOf(track());
    ASSERT_TRUE(typhoon);
    EXPECT_EQ(typhoon->name, QStringLiteral("格美"));
    EXPECT_EQ(typhoon->enName, QStringLiteral("Gaemi"));
    EXPECT_TRUE(typhoon->isActive);
    ASSERT_EQ(typhoon->points.size(), 2);
    const TyphoonPoint& first = typhoon->points.front();
    EXPECT_EQ(first.time, utc(kTrackStartMs));
    EXPECT_EQ(first.position, (LatLng{21.0, 125.5}));
    EXPECT_EQ(first.grade, TyphoonGrade::superTy);
    EXPECT_EQ(first.power, 15);
    EXPECT_EQ(first.pressure, 940.0);
    EXPECT_EQ(first.moveDirection, QStringLiteral("西北"));
    ASSERT_TRUE(first.radius7);
    EXPECT_EQ(first.radius7->ne, 350);
    EXPECT_EQ(first.radius7->se, 300);
    EXPECT_EQ(first.radius7->nw, 280);
    EXPECT_EQ(first.radius7->sw, 320) << "the first four radii";
    EXPECT_FALSE(first.radius10);
    EXPECT_FALSE(first.radius12) << "an absent list is no radii";
    ASSERT_EQ(first.forecasts.size(), 2);
    EXPECT_EQ(first.forecasts[0].agency, QStringLiteral("中国"));
    EXPECT_EQ(first.forecasts[0].issuedAt, utc(kTrackStartMs));
    ASSERT_EQ(first.forecasts[0].points.size(), 1);
    EXPECT_EQ(first.forecasts[0].points[0].time, utc(kTrackStartMs + 86'400'000));
    EXPECT_EQ(first.forecasts[0].points[0].grade, TyphoonGrade::sty);
    EXPECT_FALSE(first.forecasts[1].issuedAt);
    EXPECT_EQ(typhoon->points[1].grade, TyphoonGrade::sty);
    ASSERT_EQ(typhoon->landings.size(), 1);
    EXPECT_EQ(typhoon->landings[0].address, QStringLiteral("台湾宜兰"));
    EXPECT_EQ(typhoon->landings[0].info, QString());

    // An empty landing list is a valid track that has not reached land; a missing list is refused
    // in the next test.
    json noLandfall = track();
    noLandfall["landings"] = json::array();
    const std::optional<Typhoon> atSea = trackOf(noLandfall);
    ASSERT_TRUE(atSea);
    EXPECT_TRUE(atSea->landings.isEmpty());
}

TEST(TyphoonService, OneBadPointOrForecastMakesTheTrackNone) {
    // Returns a fresh valid track with one edit, so a refusal can be put down to that edit. A
    // value is written at the pointer, and std::nullopt removes the key. Passing nullptr is a
    // third case: it writes a JSON null and keeps the key.
    const auto changed = [](const char* pointer, std::optional<json> value) {
        json data = track();
        const json::json_pointer at(pointer);
        if (value) {
            // Adds the key when it is absent, as with radius12, which track() does not have.
            data[at] = *value;
        } else {
            // A key is erased through its parent: for /points/0/forecasts/1/agency that is the
            // second forecast, and the key is agency.
            data[at.parent_pointer()].erase(at.back());
        }
        return data;
    };
    const std::pair<json, const char*> cases[] = {
        {changed("/id", "202404"), "another typhoon's track"},
        {changed("/points/1/grade", "TY"), "a grade in the wrong case"},
        {changed("/points/0/radius7", json::array({100, 80, 60})), "three radii"},
        {changed("/points/0/radius12", json::array({100, 80, "60", 40})),
         "a radius that is no number"},
        {changed("/points", json::array()), "no points"},
        {changed("/landings", std::nullopt), "no landing list"},
        {changed("/points/0/forecasts/0/points/0/at", nullptr), "a forecast point without time"},
        {changed("/points/0/forecasts/1/agency", std::nullopt), "a forecast without agency"},
        {changed("/points/1/power", 7.5), "a fractional wind force"},
        {changed("/isActive", "true"), "a flag that is a text"},
    };
    // Every case expects the whole track to be none; a reader that dropped the bad point and kept
    // the others would fail here.
    for (const auto& [data, why] : cases) {
        SCOPED_TRACE(why);
        EXPECT_EQ(trackOf(data), std::nullopt);
    }
}

TEST(TyphoonService, ListsAndTheirScopes) {
    auto feed = std::make_unique<FakeCatalogFeed>();
    // The service takes ownership of the feed, so this pointer is kept to script it and to read
    // its scopes later. It is last used before dispose().
    FakeCatalogFeed* raw = feed.get();
    // A null enName is allowed. The end is one millisecond after the start, so rounding to seconds
    // would show.
    const json brief = {{"id", "202403"},         {"name", "格美"},           {"enName", nullptr},
                        {"start", kTrackStartMs}, {"end", kTrackStartMs + 1}, {"isActive", false}};
    raw->script(QStringLiteral("typhoon.year.2024.refresh"),
                {FakeCatalogFeed::resource(json::array({brief}))});
    // The second brief has an id and nothing else; it must spoil the whole list, not just be
    // skipped.
    raw->script(QStringLiteral("typhoon.active"),
                {FakeCatalogFeed::resource({brief, {{"id", "202404"}}})});
    TyphoonService service(std::move(feed));

    auto year = service.fetchYear(2024, true);
    const std::optional<QList<TyphoonBrief>> briefs = resultOf(year);
    ASSERT_TRUE(briefs);
    ASSERT_EQ(briefs->size(), 1);
    EXPECT_EQ(briefs->front().id, QStringLiteral("202403"));
    EXPECT_FALSE(briefs->front().enName);
    EXPECT_EQ(briefs->front().end, utc(kTrackStartMs + 1));

    // Opened after the year list was read, so the two warnings counted below belong to the two
    // failing reads that follow.
    testing::LogCapture log;
    auto active = service.fetchActive(false);
    EXPECT_EQ(resultOf(active), std::nullopt) << "one brief without a name";
    auto track = service.fetchTyphoon(QStringLiteral("202405"), true);
    EXPECT_EQ(resultOf(track), std::nullopt) << "a stream without a resource";
    // The scopes stand in call order, and the suffix .refresh appears for the two calls that
    // passed true.
    EXPECT_EQ(raw->scopes(), (QStringList{QStringLiteral("typhoon.year.2024.refresh"),
                                          QStringLiteral("typhoon.active"),
                                          QStringLiteral("typhoon.track.202405.refresh")}));
    ASSERT_EQ(log.warnings().size(), 2);
    EXPECT_TRUE(log.warnings()[1].startsWith(QStringLiteral("typhoon.track.202405.refresh ")));

    // The same call that gave a list above must answer none once the service is disposed.
    service.dispose();
    auto disposed = service.fetchYear(2024, true);
    EXPECT_EQ(resultOf(disposed), std::nullopt);
}

}  // namespace
}  // namespace varnek
