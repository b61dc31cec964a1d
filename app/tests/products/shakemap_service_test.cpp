/*
 * Drives the ShakeMap service against a scripted feed and a virtual clock, and checks what it asks
 * for, how it reads the answers and what it gives back when data is unusable. ShakemapHarness
 * joins the three: a test scripts the answer for a scope, starts one or more calls, moves the
 * clock past any pause and collects the results. The detail of an event has to be read first,
 * because the versions it brings form part of the scope of the secondary reads. Reads that overlap
 * share one request, and the feed's list of scopes is how the tests count them.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTimeZone>
#include <QtEndian>

#include <cmath>

#include <memory>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "services/products/shakemap/shakemap_service.h"
#include "support/fakes/busy_worker_pool.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/feed/gzip_bytes.h"
#include "support/log_capture.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using Json = nlohmann::json;
using testing::FakeCatalogFeed;
using testing::resultOf;
using testing::waitUntilReady;

// These two versions reappear as digits in the scopes below, so the constants and the texts must
// be changed together.
constexpr qint64 kShakeVersion = 1'699'990'000'000;
constexpr qint64 kPagerVersion = 1'699'990'500'000;
const QString kDetailScope = QStringLiteral("shake.detail.us7000abcd");
const QString kSecondaryScope =
    QStringLiteral("shake.secondary.us7000abcd.1699990000000.1699990500000");
// Names the event, the ShakeMap version, the metric and the resolution; grid and contours are both
// read from this one scope.
const QString kGridScope = QStringLiteral("shake.grid.us7000abcd.1699990000000.mmi.medium");

// The point is longitude first, as in GeoJSON, and the alert has a capital letter; the tests
// expect both to be sorted out on reading.
Json eventJson() {
    return Json{{"id", "us7000abcd"},
                {"time", 1'699'980'000'000},
                {"point", {142.5, 38.1}},
                {"magnitude", 7.1},
                {"place", "off Miyagi"},
                {"depth", 30.5},
                {"mmi", 8.2},
                {"felt", 120},
                {"alert", "Orange"},
                {"tsunami", true},
                {"status", "reviewed"},
                {"magnitudeType", "mww"}};
}

// The version is Json so that a test can pass a number that is no integer. The property is text,
// as prop later returns it.
Json detailJson(Json shakeVersion = kShakeVersion) {
    return Json{
        {"event", eventJson()},
        {"shakemap", {{"version", shakeVersion}, {"properties", {{"maximum-latitude", "39.5"}}}}},
        {"pager", {{"version", kPagerVersion}}}};
}

// Four floats make the 16 bytes that a 2 × 2 grid needs; changing nx or ny alone makes the grid
// invalid.
Json gridJson() {
    QByteArray bytes(16, '\0');
    const float values[4] = {3.0f, 4.0f, 5.0f, 6.0f};
    qToLittleEndian<float>(values, 4, bytes.data());
    return Json{{"nx", 2},
                {"ny", 2},
                {"bounds", {141.0, 37.0, 143.0, 39.0}},
                {"float32Gzip", testing::gzipBytes(bytes).toBase64().toStdString()}};
}

struct ShakemapHarness {
    // Declared first so that it is destroyed last, since the feed is built with its address and
    // the service is given it too.
    testing::VirtualClock clock;
    FakeCatalogFeed* feed = nullptr;
    std::unique_ptr<ShakemapService> service;

    ShakemapHarness() {
        auto owned = std::make_unique<FakeCatalogFeed>(&clock);
        // Taken before the move, after which owned no longer holds the feed; the tests need it to
        // script answers and inspect requests.
        feed = owned.get();
        service = makeFeedShakemapService(std::move(owned), clock);
    }

    // Sets the answer for one scope. With a pause, the answer arrives only once the virtual clock
    // has advanced by that much, which keeps a read open while the test does something else.
    void script(const QString& scope, Json data, qint64 pauseMs = 0) {
        std::vector<FakeCatalogFeed::Step> steps;
        if (pauseMs > 0) {
            steps.emplace_back(FakeCatalogFeed::Pause{pauseMs});
        }
        steps.emplace_back(FakeCatalogFeed::resource(std::move(data)));
        feed->script(scope, std::move(steps));
    }

    // Gives the service the versions it needs for secondary reads. It also leaves one entry, the
    // detail scope, in the feed's list, which later counts have to allow for.
    ShakemapProduct readDetail() {
        script(kDetailScope, detailJson());
        auto task = service->fetchDetail(QStringLiteral("us7000abcd"));
        EXPECT_TRUE(waitUntilReady(task));
        const std::optional<ShakemapDetail> detail = resultOf(task);
        EXPECT_TRUE(detail && detail->shakemap);
        return *detail->shakemap;
    }
};

// Takes a task that is already started, so a test can start several, move the clock and only then
// collect them one by one.
template <typename T>
T finished(QCoro::Task<T>& task) {
    EXPECT_TRUE(waitUntilReady(task));
    return resultOf(task);
}

TEST(ShakemapQuery, PresetsAndCopies) {
    // Given at UTC+9 on purpose: the query must hold the same instant expressed in UTC.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone(9 * 3600));
    // The windows are 1, 7, 30 and 365 days in seconds. Only the alerts preset sets an alert level
    // and raises the limit to 500.
    const struct {
        ShakemapPreset preset;
        qint64 windowSeconds;
        double magnitude;
        std::optional<ShakemapAlert> alert;
        bool byMagnitude;
        int limit;
    } cases[] = {
        {ShakemapPreset::day, 86'400, 4.0, std::nullopt, false, 200},
        {ShakemapPreset::week, 604'800, 4.5, std::nullopt, false, 200},
        {ShakemapPreset::month, 2'592'000, 5.0, std::nullopt, false, 200},
        {ShakemapPreset::major, 31'536'000, 7.0, std::nullopt, true, 200},
        {ShakemapPreset::alerts, 31'536'000, 5.0, ShakemapAlert::orange, true, 500},
    };
    for (const auto& c : cases) {
        const ShakemapQuery query = shakemapPresetQuery(c.preset, now);
        EXPECT_EQ(query.end.timeSpec(), Qt::UTC);
        EXPECT_EQ(query.end.toMSecsSinceEpoch(), 1'700'000'000'000);
        EXPECT_EQ(query.start.secsTo(query.end), c.windowSeconds);
        EXPECT_EQ(query.magnitude, c.magnitude);
        EXPECT_EQ(query.alert, c.alert);
        EXPECT_EQ(query.byMagnitude, c.byMagnitude);
        EXPECT_EQ(query.limit, c.limit);
    }
    const ShakemapQuery alerts = shakemapPresetQuery(ShakemapPreset::alerts, now);
    // Without an alert argument the copy keeps the alert it had. The three-argument form replaces
    // it, and there an empty optional clears it, as the last check shows.
    const ShakemapQuery kept = alerts.copyWith(6.0, false);
    EXPECT_EQ(kept.alert, ShakemapAlert::orange);
    EXPECT_EQ(std::make_tuple(kept.start, kept.end, kept.limit, kept.magnitude, kept.byMagnitude),
              std::make_tuple(alerts.start, alerts.end, 500, 6.0, false));
    EXPECT_EQ(alerts.copyWith(6.0, ShakemapAlert::red, true).alert, ShakemapAlert::red);
    EXPECT_EQ(alerts.copyWith(6.0, std::nullopt, true).alert, std::nullopt);
}

TEST(ShakemapService, SearchSendsItsInputInContractOrderAndDropsUnreadableEvents) {
    ShakemapHarness h;
    // Three of the five entries are dropped: a point with three numbers, a time given as text and
    // a bare 5. The sparse one stays, because an id, a time and a point are enough.
    Json threeNumbers = eventJson();
    threeNumbers["point"] = {142.5, 38.1, 10.0};
    Json textTime = eventJson();
    textTime["time"] = "2023-11-14T16:40:00Z";
    Json sparse{
        {"id", "b"}, {"time", 1'699'000'000'500.7}, {"point", {-70.0, -33.0}}, {"tsunami", 1}};
    h.script(QStringLiteral("shake.search.refresh"),
             Json{{"events", {eventJson(), threeNumbers, textTime, 5, sparse}}});

    const ShakemapQuery query{QDateTime::fromMSecsSinceEpoch(1'699'000'000'000, QTimeZone::utc()),
                              QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc()),
                              5.0,
                              ShakemapAlert::orange,
                              true,
                              500};
    // The second argument asks for a refresh, which is why the answer was scripted under the scope
    // ending in .refresh.
    auto task = h.service->search(query, true);
    const std::optional<QList<ShakemapEvent>> events = finished(task);
    // Compared as text because the order of keys matters. A default nlohmann object sorts its
    // keys, so it would put "alert" before "start" and fail here.
    EXPECT_EQ(
        h.feed->inputs(),
        QStringList{QStringLiteral(
            R"({"start":1699000000000,"end":1700000000000,"magnitude":5.0,"alert":"orange","byMagnitude":true,"limit":500})")});
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 2);
    const ShakemapEvent& full = events->at(0);
    EXPECT_EQ(full.id, "us7000abcd");
    EXPECT_EQ(full.time, QDateTime::fromMSecsSinceEpoch(1'699'980'000'000, QTimeZone::utc()));
    EXPECT_EQ(std::make_pair(full.latitude, full.longitude), std::make_pair(38.1, 142.5));
    EXPECT_EQ(full.magnitude, 7.1);
    EXPECT_EQ(full.place, "off Miyagi");
    EXPECT_EQ(full.depth, 30.5);
    EXPECT_EQ(full.felt, 120);
    EXPECT_EQ(full.alert, ShakemapAlert::orange);
    EXPECT_TRUE(full.tsunami);
    const ShakemapEvent& bare = events->at(1);
    // The scripted time ends in 500.7; the fraction is cut off, not rounded up to 501.
    EXPECT_EQ(bare.time.toMSecsSinceEpoch(), 1'699'000'000'500);
    // A missing magnitude becomes NaN, while missing depth, felt and alert are empty optionals and
    // a missing place is an empty text.
    EXPECT_TRUE(std::isnan(bare.magnitude));
    EXPECT_EQ(bare.place, "");
    EXPECT_FALSE(bare.depth || bare.felt || bare.alert);
    EXPECT_FALSE(bare.tsunami) << "only the JSON true";

    // No alert is sent as null; a mistyped text fails the whole search.
    Json typed = eventJson();
    // A number where text belongs is treated more strictly than a time of the wrong type, which
    // only drops its own event.
    typed["magnitudeType"] = 4;
    h.script(QStringLiteral("shake.search"), Json{{"events", {typed}}});
    auto failing = h.service->search(query.copyWith(4.0, std::nullopt, false));
    ASSERT_TRUE(waitUntilReady(failing));
    EXPECT_THROW(resultOf(failing), TypeError);
    // Index 1, because the feed still lists the input of the first search.
    EXPECT_EQ(
        h.feed->inputs().at(1).toStdString(),
        R"({"start":1699000000000,"end":1700000000000,"magnitude":4.0,"alert":null,"byMagnitude":false,"limit":500})");
}

TEST(ShakemapService, SecondaryReadsNeedTheDetailsVersions) {
    ShakemapHarness h;
    // Looks like a valid product, but it was not read through the service, which therefore has no
    // versions for this event yet.
    const ShakemapProduct early{QDateTime::fromMSecsSinceEpoch(kShakeVersion, QTimeZone::utc()),
                                {},
                                QStringLiteral("us7000abcd")};
    auto stations = h.service->fetchStations(early);
    auto info = h.service->fetchInfo(early);
    auto rupture = h.service->fetchRupture(early);
    // Each call answers with its own form of nothing: no station list, an info without versions
    // and a rupture without polygons.
    EXPECT_FALSE(finished(stations));
    EXPECT_EQ(finished(info).versions.size(), 0);
    EXPECT_FALSE(finished(rupture).hasPolygons());
    EXPECT_TRUE(h.feed->scopes().isEmpty()) << "nothing read before the detail";

    const ShakemapProduct product = h.readDetail();
    EXPECT_EQ(product.id, "us7000abcd");
    EXPECT_EQ(product.updateTime.toMSecsSinceEpoch(), kShakeVersion);
    EXPECT_EQ(product.prop(QStringLiteral("maximum-latitude")), "39.5");

    // A later detail whose ShakeMap version is no integer has no product and keeps the
    // versions the secondary reads use.
    h.script(kDetailScope + QStringLiteral(".refresh"), detailJson(1.5e12 + 0.5));
    auto refreshed = h.service->fetchDetail(QStringLiteral("us7000abcd"), true);
    const std::optional<ShakemapDetail> detail = finished(refreshed);
    ASSERT_TRUE(detail);
    // Only the ShakeMap part is lost; the detail itself and its PAGER part are still delivered.
    EXPECT_FALSE(detail->shakemap);
    EXPECT_TRUE(detail->pager);

    // The four secondary reads of an event share one read while it runs.
    h.script(
        kSecondaryScope,
        Json{{"stations",
              {{{"id", 12},
                {"point", {142.0, 38.0}},
                {"macroseismic", true},
                {"name", "Sendai"},
                {"pga", 12.5},
                {"responses", 40},
                {"flagged", true}},
               {{"id", "MYG004"}, {"point", {141.0}}},
               {{"id", "IWT010"}, {"point", {141.5, 39.0}}, {"network", "BO"}, {"flagged", 1}}}},
             {"pager",
              {{"population", {1000, "x", 2.5e6}},
               {"fatalityAlert", "RED"},
               {"economicAlert", "nope"}}},
             {"info",
              {{"tectonicRegion", "subduction"},
               {"seismicStations", 451},
               {"history",
                {{{"time", "2023-11-14T16:00:00Z"}, {"version", 2}, {"comment", "updated"}},
                 {{"time", "later"}, {"comment", 7}}}},
               {"peaks", {{"mmi", 8.4}, {"pgv", 95.0}, {"psa1p0", "high"}, {"psa3p0", 12.0}}}}},
             {"rupture",
              {{"polygons", {{{142.0, 38.0}, {143.0, 39.0}, "x"}}}, {"reference", "Hayes"}}}},
        1'000);
    // All four calls start before the clock moves, so they meet the same open read. Collecting
    // each one before starting the next would cause further reads, because results are not kept.
    auto stationsRead = h.service->fetchStations(product);
    auto pagerRead = h.service->fetchPager(detail->pager);
    auto infoRead = h.service->fetchInfo(product);
    auto ruptureRead = h.service->fetchRupture(product);
    h.clock.advance(1'000);
    const auto readStations = finished(stationsRead);
    const auto pager = finished(pagerRead);
    const ShakemapInfo readInfo = finished(infoRead);
    const ShakemapRupture readRupture = finished(ruptureRead);
    // Two detail reads and a single secondary one. Its scope still carries the version from the
    // first detail, not the unusable one from the refresh.
    EXPECT_EQ(
        h.feed->scopes(),
        (QStringList{kDetailScope, kDetailScope + QStringLiteral(".refresh"), kSecondaryScope}));

    ASSERT_TRUE(readStations);
    // Three stations were sent; MYG004 has only one number in its point and is dropped.
    ASSERT_EQ(readStations->size(), 2);
    const ShakemapStation& felt = readStations->at(0);
    // The id was sent as the number 12 and is turned into text.
    EXPECT_EQ(felt.id, "12");
    EXPECT_EQ(felt.kind, ShakemapStationKind::macroseismic);
    EXPECT_EQ(std::make_pair(felt.latitude, felt.longitude), std::make_pair(38.0, 142.0));
    EXPECT_EQ(felt.name, "Sendai");
    EXPECT_EQ(felt.pga, 12.5);
    EXPECT_EQ(felt.responses, 40);
    EXPECT_TRUE(felt.flagged);
    EXPECT_EQ(readStations->at(1).kind, ShakemapStationKind::seismic);
    EXPECT_EQ(readStations->at(1).network, "BO");
    // This station was sent with flagged as 1; as with tsunami, only the JSON true counts.
    EXPECT_FALSE(readStations->at(1).flagged);

    ASSERT_TRUE(pager);
    // The unreadable entry becomes 0 instead of being removed, so that the later numbers keep
    // their positions in the list.
    EXPECT_EQ(pager->population, (QList<double>{1000, 0, 2.5e6}));
    // Alert words are read in any case, here "RED"; a word that is no alert level, such as "nope",
    // gives none.
    EXPECT_EQ(pager->fatalityAlert, ShakemapAlert::red);
    EXPECT_EQ(pager->economicAlert, std::nullopt);

    EXPECT_EQ(readInfo.tectonicRegion, "subduction");
    EXPECT_EQ(readInfo.seismicStations, 451);
    ASSERT_EQ(readInfo.versions.size(), 2);
    EXPECT_EQ(readInfo.versions[0].time,
              QDateTime::fromString(QStringLiteral("2023-11-14T16:00:00Z"), Qt::ISODate));
    EXPECT_EQ(readInfo.versions[0].version, 2);
    // A history entry whose time cannot be read is kept without a time, and its numeric comment 7
    // becomes the text "7".
    EXPECT_FALSE(readInfo.versions[1].time);
    EXPECT_EQ(readInfo.versions[1].comment, "7");
    // psa1p0 was sent as text and is left out, so the map holds only metrics with a number.
    EXPECT_EQ(readInfo.peaks, (QMap<ShakemapMetric, double>{{ShakemapMetric::mmi, 8.4},
                                                            {ShakemapMetric::pgv, 95.0},
                                                            {ShakemapMetric::psa30, 12.0}}));

    ASSERT_TRUE(readRupture.hasPolygons());
    // Points arrive as longitude and latitude and are stored the other way round; the stray "x" is
    // skipped without losing the polygon.
    EXPECT_EQ(readRupture.polygons[0], (QList<LatLng>{{38.0, 142.0}, {39.0, 143.0}}));
    EXPECT_EQ(readRupture.reference, "Hayes");
}

TEST(ShakemapService, PagerNeedsItsProductAndAPopulationList) {
    ShakemapHarness h;
    const ShakemapProduct product = h.readDetail();
    // The PAGER part has alerts but no population list, and the station's name is a number; each
    // fault is met by one of the calls below.
    h.script(kSecondaryScope,
             Json{{"pager", {{"fatalityAlert", "red"}, {"economicAlert", "orange"}}},
                  {"stations", {{{"point", {1.0, 2.0}}, {"name", 5}}}}});
    auto withoutProduct = h.service->fetchPager(std::nullopt);
    EXPECT_FALSE(finished(withoutProduct));
    // The one scope listed is the detail read by the harness.
    EXPECT_EQ(h.feed->scopes().size(), 1) << "no read without a PAGER product";
    auto withoutPopulation = h.service->fetchPager(product);
    // The alerts alone are not enough: without a population list there is no PAGER result.
    EXPECT_FALSE(finished(withoutPopulation));
    auto mistyped = h.service->fetchStations(product);
    ASSERT_TRUE(waitUntilReady(mistyped));
    // A name of the wrong type fails the whole station list, unlike an unreadable point, which
    // only drops its station.
    EXPECT_THROW(resultOf(mistyped), TypeError);
}

TEST(ShakemapService, GridAndContoursShareOneReadWhileItRuns) {
    ShakemapHarness h;
    const ShakemapProduct product = h.readDetail();
    // Holds both parts in one answer. Of the three contours the second has no usable lines and the
    // third is not an object.
    Json data{{"grid", gridJson()},
              {"contours",
               {{{"value", 5.5}, {"color", "#ffcc00"}, {"lines", {{{142.0, 38.0}, {142.5, 38.5}}}}},
                {{"lines", "none"}},
                "skipped"}}};
    h.script(kGridScope, data, 500);
    // Both calls are made before the pause of 500 ms has passed, so the second one joins the first
    // read.
    auto grid = h.service->fetchGrid(product, ShakemapMetric::mmi);
    auto contours = h.service->fetchContours(product, ShakemapMetric::mmi, ShakemapRes::medium);
    h.clock.advance(500);
    const std::optional<ShakemapGrid> readGrid = finished(grid);
    const QList<ShakemapContour> readContours = finished(contours);
    EXPECT_EQ(h.feed->scopes().count(kGridScope), 1);
    ASSERT_TRUE(readGrid);
    EXPECT_EQ(readGrid->values, (QList<float>{3, 4, 5, 6}));
    EXPECT_EQ(readGrid->north, 39.0);
    // The contour without lines stays, with value 0 and an empty list; only the bare text is
    // dropped.
    ASSERT_EQ(readContours.size(), 2);
    EXPECT_EQ(readContours[0].value, 5.5);
    EXPECT_EQ(readContours[0].lines, (QList<QList<LatLng>>{{{38.0, 142.0}, {38.5, 142.5}}}));
    EXPECT_EQ(readContours[1].value, 0.0);
    EXPECT_TRUE(readContours[1].lines.isEmpty());

    // Nothing is kept: a later call reads again, here the high resolution's own scope.
    h.script(kGridScope, data);
    auto again = h.service->fetchContours(product, ShakemapMetric::mmi, ShakemapRes::medium);
    EXPECT_EQ(finished(again).size(), 2);
    // Nothing is scripted for this scope, so the call answers none, but the feed still records
    // which scope was asked for.
    auto high = h.service->fetchGrid(product, ShakemapMetric::pgv, ShakemapRes::high);
    EXPECT_FALSE(finished(high));
    // Skips the detail scope left by the harness, then expects the shared read, the repeated one
    // and the high resolution one.
    EXPECT_EQ(h.feed->scopes().mid(1),
              (QStringList{kGridScope, kGridScope,
                           QStringLiteral("shake.grid.us7000abcd.1699990000000.pgv.high")}));

    auto raster = h.service->renderRaster(*readGrid);
    const QImage image = QImage::fromData(finished(raster).png, "PNG");
    // Near 38 N a degree of longitude is about 0.788 times as wide as one of latitude on the map,
    // and 256 × 0.788 is 202.
    EXPECT_EQ(image.size(), QSize(202, 256))
        << "2 degrees of longitude at 38 N are narrower than 2 of latitude";
}

TEST(ShakemapService, UnavailableDataAnswersNoneAndLogsTheScopeAndCause) {
    ShakemapHarness h;
    const ShakemapProduct product = h.readDetail();
    // Each case makes the same grid call fail in a different way: by the feed's state, by an error
    // it raises or by the content of the answer. In the last one nx is 3, so 3 × 2 cells would
    // need 24 bytes where only 16 are there.
    const struct {
        const char* name;
        std::vector<FakeCatalogFeed::Step> steps;
        const char* cause;
    } cases[] = {
        {"expired", {FeedResource{gridJson(), 1'700'000'000'000}}, "expired"},
        {"switched off", {FakeCatalogFeed::switchedOff()}, "switched off"},
        {"a list", {FakeCatalogFeed::resource(Json::array())}, "not an object"},
        {"no resource", {}, "No element"},
        {"a refusal", {CloudError(QStringLiteral("feed_denied"))}, "CloudError(feed_denied)"},
        {"no grid", {FakeCatalogFeed::resource(Json{{"grid", 1}})}, "no grid object"},
        {"a short grid",
         {FakeCatalogFeed::resource(Json{{"grid",
                                          [] {
                                              Json g = gridJson();
                                              g["nx"] = 3;
                                              return g;
                                          }()}})},
         "ShakeMap grid length"},
    };
    for (const auto& c : cases) {
        h.feed->script(kGridScope, c.steps);
        // Made anew for each case, so the count of one below covers only the warnings of this
        // call.
        testing::LogCapture log;
        auto grid = h.service->fetchGrid(product, ShakemapMetric::mmi);
        EXPECT_FALSE(finished(grid)) << c.name;
        ASSERT_EQ(log.warnings().size(), 1) << c.name;
        // The warning consists of the scope, a colon and the cause, so the log tells which read
        // failed and why.
        EXPECT_EQ(log.warnings()[0], kGridScope + QStringLiteral(": ") + QString::fromUtf8(c.cause))
            << c.name;
    }
    // Contours come back as a plain list, so data that is not available shows as an empty one.
    auto contours = h.service->fetchContours(product, ShakemapMetric::mmi, ShakemapRes::medium);
    EXPECT_TRUE(finished(contours).isEmpty());
    // An event with nothing but an id cannot be read, and without its event the whole detail is
    // none.
    h.feed->script(kDetailScope, {FakeCatalogFeed::resource(Json{{"event", {{"id", "x"}}}})});
    auto detail = h.service->fetchDetail(QStringLiteral("us7000abcd"));
    EXPECT_FALSE(finished(detail));
}

TEST(ShakemapService, AClosedPageDropsReadsAndWorkersUnderWay) {
    ShakemapHarness h;
    const ShakemapProduct product = h.readDetail();
    h.script(kGridScope, Json{{"grid", gridJson()}}, 200);
    // The read is still inside its pause of 200 ms when the service is destroyed on the next line.
    auto reading = h.service->fetchGrid(product, ShakemapMetric::mmi);
    h.service.reset();
    EXPECT_EQ(h.feed->disposals(), 1);
    // Moves past the pause, to the moment the answer would have come; the task must still finish,
    // and with none.
    h.clock.advance(200);
    EXPECT_FALSE(finished(reading));

    // The second half uses an answer without a pause, so that the service goes away during the
    // work on the data and not during the read.
    ShakemapHarness other;
    const ShakemapProduct otherProduct = other.readDetail();
    other.script(kGridScope, Json{{"grid", gridJson()}});
    // Has to exist before the two calls below, so that their work is still waiting when the
    // service is destroyed; release then lets it run.
    testing::BusyWorkerPool busy;
    auto decoding = other.service->fetchGrid(otherProduct, ShakemapMetric::mmi);
    auto drawing = other.service->renderRaster(
        ShakemapGrid{ShakemapMetric::mmi, 2, 2, 0, 1, 0, 1, {5, 5, 5, 5}});
    other.service.reset();
    busy.release();
    // The decoded grid is dropped with its service, whereas the drawing, which works on a grid
    // passed in by the caller, still delivers its image.
    EXPECT_FALSE(finished(decoding));
    EXPECT_FALSE(finished(drawing).png.isEmpty());
}

}  // namespace
}  // namespace varnek
